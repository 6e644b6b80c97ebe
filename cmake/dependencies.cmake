# Every third-party package is found here once, so its imported targets are visible to all
# directories below.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Concurrent Test HttpServer
                                         Multimedia Svg
                                         Qml Quick QuickTest)
find_package(QCoro6 REQUIRED COMPONENTS Core Network Qml)
qcoro_enable_coroutines()
find_package(nlohmann_json 3.11 REQUIRED)
find_package(simdjson 3 REQUIRED)
find_package(date REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Protobuf REQUIRED)
find_package(gRPC CONFIG QUIET)
if(NOT gRPC_FOUND)
  pkg_check_modules(GRPCPP REQUIRED IMPORTED_TARGET GLOBAL grpc++)
endif()
# LevelDB as the library file itself: Debian's leveldb::leveldb target asks for a development link
# of a compression library that the machines lack, while the shared library names its own needs.
find_library(MERIDALE_LEVELDB_LIBRARY leveldb REQUIRED)
find_path(MERIDALE_LEVELDB_INCLUDE_DIR leveldb/db.h REQUIRED)
add_library(meridale::leveldb UNKNOWN IMPORTED GLOBAL)
set_target_properties(meridale::leveldb PROPERTIES IMPORTED_LOCATION ${MERIDALE_LEVELDB_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${MERIDALE_LEVELDB_INCLUDE_DIR})
find_package(Qt6Keychain QUIET)
if(MERIDALE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MERIDALE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
