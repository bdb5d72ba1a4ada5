# Manual pages made from each program's --help and --version at build time, so they never
# fall behind the programs. Left out when the programs cannot run here (cross builds) or
# help2man is missing; scripts/deps.sh installs it.
find_program(DORVALEN_HELP2MAN help2man)
if(CMAKE_CROSSCOMPILING OR NOT DORVALEN_HELP2MAN)
  message(STATUS "Manual pages left out: help2man missing or a cross build")
  return()
endif()

set(dorvalen_man_dorvalen "administracija sistema kontrole pristupa")
set(dorvalen_man_dorvalen-ctl "status, provera i upis kontrolera bez prozora programa")
set(dorvalen_man_dorvalen-db "pravi SQLite bazu programa Dorvalen i ispisuje skript za SQL Server")
set(dorvalen_man_link71sim "the Link71 communication server and its controllers, emulated")

set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
set(man_pages)
foreach(program dorvalen dorvalen-ctl dorvalen-db link71sim)
  set(page ${man_dir}/${program}.1)
  # The pages keep the Serbian letters of the help texts (UTF-8), and the programs of a
  # sanitizer build must not fail on a leak report of their own start-up.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            ${DORVALEN_HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --name=${dorvalen_man_${program}}
            --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${program}
    COMMENT "Manual page of ${program}"
    VERBATIM)
  list(APPEND man_pages ${page}.gz)
  if(program STREQUAL link71sim)
    set(component sim)
  else()
    set(component dorvalen)
  endif()
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
add_custom_target(dorvalen_manpages ALL DEPENDS ${man_pages})
