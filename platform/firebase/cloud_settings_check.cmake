# Checks the cloud build settings before anything is built: a release pointed at a real project
# must not keep an emulator host (its traffic would go to a local emulator, or to whoever
# listens at that address, in the clear), and plain HTTP goes to loopback hosts only.
# Included by platform/firebase/CMakeLists.txt; `cmake -D… -P` on this file runs the check alone.

function(_meridale_loopback host result)
  if(host MATCHES "^(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\]|::1)$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(meridale_check_cloud_settings)
  set(emulated)
  foreach(service AUTH STORAGE FIRESTORE)
    set(name MERIDALE_FIREBASE_${service}_EMULATOR_HOST)
    set(value "${${name}}")
    if(value STREQUAL "")
      continue()
    endif()
    list(APPEND emulated ${name})
    if(NOT value MATCHES "^(\\[[^]]*\\]|[^:/]+)(:[0-9]+)?$")
      message(FATAL_ERROR "${name}=\"${value}\" is not host:port")
    endif()
    _meridale_loopback("${CMAKE_MATCH_1}" loopback)
    if(NOT loopback)
      message(FATAL_ERROR "${name}=\"${value}\": emulators are reached over plain connections, "
                          "so only on a loopback host (127.0.0.1, localhost, [::1])")
    endif()
  endforeach()

  set(real)
  if(NOT "${MERIDALE_FIREBASE_PROJECT_ID}" MATCHES "^demo-")
    list(APPEND real "MERIDALE_FIREBASE_PROJECT_ID=${MERIDALE_FIREBASE_PROJECT_ID}")
  endif()
  if(NOT "${MERIDALE_FIREBASE_API_KEY}" MATCHES "^demo-")
    list(APPEND real "MERIDALE_FIREBASE_API_KEY (a real key)")
  endif()
  if(real AND emulated)
    list(JOIN real ", " real_text)
    list(JOIN emulated ", " emulated_text)
    message(FATAL_ERROR "Real cloud settings (${real_text}) with emulator hosts still set "
                        "(${emulated_text}): set those to \"\" for the real project, or use a "
                        "demo-* project id and key with the emulators.")
  endif()

  foreach(name MERIDALE_SERVER_API_BASE_URL MERIDALE_PLACES_SELF_HOSTED_URL)
    string(TOLOWER "${${name}}" url)
    if(url MATCHES "^http://(\\[[^]]*\\]|[^:/?#]+)")
      _meridale_loopback("${CMAKE_MATCH_1}" loopback)
      if(NOT loopback)
        message(FATAL_ERROR "${name}=\"${${name}}\": plain HTTP only to a loopback host; use "
                            "https:// for anything else")
      endif()
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  meridale_check_cloud_settings()
endif()
