# Runs the cloud settings check on a table of settings: "pass" or the text its failure names.
set(check ${CMAKE_CURRENT_LIST_DIR}/../../cloud_settings_check.cmake)
set(demo -DMERIDALE_FIREBASE_PROJECT_ID=demo-meridale -DMERIDALE_FIREBASE_API_KEY=demo-api-key)
set(emulators -DMERIDALE_FIREBASE_AUTH_EMULATOR_HOST=127.0.0.1:9099
    -DMERIDALE_FIREBASE_STORAGE_EMULATOR_HOST=localhost:9199
    -DMERIDALE_FIREBASE_FIRESTORE_EMULATOR_HOST=[::1]:8080)
set(real -DMERIDALE_FIREBASE_PROJECT_ID=meridale-prod -DMERIDALE_FIREBASE_API_KEY=AIzaReal)
set(no_emulators -DMERIDALE_FIREBASE_AUTH_EMULATOR_HOST= -DMERIDALE_FIREBASE_STORAGE_EMULATOR_HOST=
    -DMERIDALE_FIREBASE_FIRESTORE_EMULATOR_HOST=)

function(expect outcome)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} -P ${check} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")  # messages come wrapped
  if(outcome STREQUAL "pass")
    set(ok FALSE)
    if(rc EQUAL 0)
      set(ok TRUE)
    endif()
  else()
    set(ok FALSE)
    string(FIND "${err}" "${outcome}" at)
    if(NOT rc EQUAL 0 AND at GREATER -1)
      set(ok TRUE)
    endif()
  endif()
  if(NOT ok)
    message(SEND_ERROR "expected ${outcome} for ${ARGN}: exit ${rc}\n${err}")
  endif()
endfunction()

expect(pass ${demo} ${emulators} -DMERIDALE_SERVER_API_BASE_URL=http://127.0.0.1:8787)
expect(pass ${real} ${no_emulators} -DMERIDALE_SERVER_API_BASE_URL=https://api.example.org)
expect("with emulator hosts still set" ${real} ${emulators})
expect("with emulator hosts still set" ${real} ${no_emulators}
       -DMERIDALE_FIREBASE_FIRESTORE_EMULATOR_HOST=127.0.0.1:8080)
expect("MERIDALE_FIREBASE_API_KEY (a real key)" ${demo} -DMERIDALE_FIREBASE_API_KEY=AIzaReal
       ${emulators})
expect("MERIDALE_FIREBASE_PROJECT_ID=meridale-prod" ${demo}
       -DMERIDALE_FIREBASE_PROJECT_ID=meridale-prod ${emulators})
expect("only on a loopback host" ${demo} -DMERIDALE_FIREBASE_AUTH_EMULATOR_HOST=10.0.0.5:9099)
expect("only on a loopback host" ${demo} -DMERIDALE_FIREBASE_FIRESTORE_EMULATOR_HOST=127.evil.com:1)
expect("is not host:port" ${demo} -DMERIDALE_FIREBASE_STORAGE_EMULATOR_HOST=http://x/y)
expect("plain HTTP only to a loopback host" ${real} ${no_emulators}
       -DMERIDALE_SERVER_API_BASE_URL=http://api.example.org)
expect("plain HTTP only to a loopback host" ${demo}
       -DMERIDALE_PLACES_SELF_HOSTED_URL=HTTP://places.example.org:54321/rest)
expect(pass ${demo} -DMERIDALE_PLACES_SELF_HOSTED_URL=http://localhost:54321)
