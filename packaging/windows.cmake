# Windows: icon and version in each executable, Qt's libraries and plugins next to the
# programs, the compiler's run-time libraries, and an NSIS installer into
# C:\Program Files\Dorvalen. Runs only on a Windows build machine (README, "Installation").

# Icon and version resource of each program, from the project's version.
foreach(program dorvalen dorvalen-ctl dorvalen-db link71sim)
  dorvalen_configure_rc(${program} ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
endforeach()

# Qt's libraries, the platform plugin, the SQL drivers (SQLite, ODBC) and the image formats
# beside the executables; windeployqt finds what each program uses.
find_program(DORVALEN_WINDEPLOYQT windeployqt HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)
install(CODE "
  execute_process(
    COMMAND \"${DORVALEN_WINDEPLOYQT}\" --no-translations --no-compiler-runtime
            --dir \"\${CMAKE_INSTALL_PREFIX}\"
            \"\${CMAKE_INSTALL_PREFIX}/dorvalen.exe\"
            \"\${CMAKE_INSTALL_PREFIX}/dorvalen-ctl.exe\"
            \"\${CMAKE_INSTALL_PREFIX}/dorvalen-db.exe\"
    COMMAND_ERROR_IS_FATAL ANY)
" COMPONENT dorvalen)

# The Visual C++ run-time libraries.
set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT dorvalen)
include(InstallRequiredSystemLibraries)

# NSIS installer: Start menu entry, uninstaller, the icon. SQL Server is reached through
# Microsoft's "ODBC Driver 18 (or 17) for SQL Server"; without either the program falls
# back on the old "SQL Server" driver of Windows, so the installer only advises installing it.
set(CPACK_GENERATOR NSIS)
# Only here: the Debian packages take the first line of their own descriptions instead.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dorvalen - administracija sistema kontrole pristupa")
set(CPACK_NSIS_PACKAGE_NAME "Dorvalen")
set(CPACK_NSIS_DISPLAY_NAME "Dorvalen ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON "${DORVALEN_ICO}")
set(CPACK_NSIS_MUI_UNIICON "${DORVALEN_ICO}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "dorvalen.exe")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_PACKAGE_EXECUTABLES "dorvalen;Dorvalen")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
string(CONCAT CPACK_NSIS_EXTRA_INSTALL_COMMANDS
  "SetRegView 64\n"
  "ReadRegStr $0 HKLM 'SOFTWARE\\\\ODBC\\\\ODBCINST.INI\\\\ODBC Driver 18 for SQL Server' 'Driver'\n"
  "StrCmp $0 '' 0 odbc_found\n"
  "ReadRegStr $0 HKLM 'SOFTWARE\\\\ODBC\\\\ODBCINST.INI\\\\ODBC Driver 17 for SQL Server' 'Driver'\n"
  "StrCmp $0 '' 0 odbc_found\n"
  "MessageBox MB_OK|MB_ICONINFORMATION 'Za rad sa SQL Server bazom instalirajte Microsoft ODBC Driver 18 for SQL Server.'\n"
  "odbc_found:\n")
