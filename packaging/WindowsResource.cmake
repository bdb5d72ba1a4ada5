# The Windows resource file of a program: its icon and its version, from the project's
# version. Used by the Windows build and by a test that compiles one with windres here.
set(DORVALEN_ICO "${CMAKE_CURRENT_LIST_DIR}/windows/dorvalen.ico")
set(DORVALEN_RC_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/windows/version.rc.in")

function(dorvalen_configure_rc program output)
  set(descriptions
    "dorvalen=Dorvalen - administracija kontrole pristupa"
    "dorvalen-ctl=Dorvalen - kontroleri iz komandne linije"
    "dorvalen-db=Dorvalen - alat za bazu podataka"
    "link71sim=Link71 simulator")
  foreach(entry IN LISTS descriptions)
    if(entry MATCHES "^${program}=(.*)$")
      set(DORVALEN_RC_DESCRIPTION "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(DORVALEN_RC_NAME ${program})
  set(DORVALEN_RC_ICON "${DORVALEN_ICO}")
  configure_file(${DORVALEN_RC_TEMPLATE} ${output} @ONLY)
endfunction()
