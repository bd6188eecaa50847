# Packages made by `cpack` in the build folder: a Debian package on Linux, an
# NSIS installer on Windows (docs/windows.md). Both install what the install()
# rules name; on Windows the Qt libraries, plugins, translations and the
# browser engine's helper process and resources are copied beside the programs
# first.

set(CPACK_PACKAGE_NAME lanqi)
set(CPACK_PACKAGE_VENDOR "岚栖软件")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "岚栖淘宝装修助手: Taobao shop decoration code from forms")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGE_CONTACT "岚栖软件 <support@lanqi-soft.com>")
# The build type may be Debug; a package carries no debugging information.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # windeployqt reads which Qt modules the programs use and copies them, their
  # plugins and translations, and for WebEngine QtWebEngineProcess.exe with its
  # resources, into the installed bin folder. The compiler's runtime comes from
  # InstallRequiredSystemLibraries instead of the redistributable installer.
  find_program(WINDEPLOYQT_EXECUTABLE windeployqt HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)
  install(CODE "
    set(bin \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    execute_process(COMMAND \"${WINDEPLOYQT_EXECUTABLE}\" --no-compiler-runtime --dir \"\${bin}\"
                            \"\${bin}/lanqi.exe\" \"\${bin}/lanqi-cli.exe\"
                    RESULT_VARIABLE deployed)
    if(NOT deployed EQUAL 0)
      message(FATAL_ERROR \"windeployqt failed: \${deployed}\")
    endif()
  ")
  # libcurl (the feedback mail) and what it was built with, from vcpkg or
  # wherever CMake found it.
  install(FILES $<TARGET_RUNTIME_DLLS:lanqi-cli> DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
  include(InstallRequiredSystemLibraries)

  set(CPACK_GENERATOR NSIS)
  # Chinese names need a Unicode installer (NSIS 3); the define comes before
  # anything is compressed, which is all NSIS asks of it.
  set(CPACK_NSIS_DEFINES "Unicode true")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Lanqi")
  set(CPACK_NSIS_PACKAGE_NAME "岚栖淘宝装修助手")
  set(CPACK_NSIS_DISPLAY_NAME "岚栖淘宝装修助手 ${PROJECT_VERSION}")
  set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/dist/icons/lanqi.ico)
  set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/dist/icons/lanqi.ico)
  set(CPACK_NSIS_INSTALLED_ICON_NAME "${CMAKE_INSTALL_BINDIR}\\\\lanqi.exe")
  # A Start-menu entry and a desktop shortcut for the program, not for lanqi-cli.
  set(CPACK_PACKAGE_EXECUTABLES lanqi "岚栖淘宝装修助手")
  set(CPACK_CREATE_DESKTOP_LINKS lanqi)
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY ${CMAKE_INSTALL_BINDIR})
  set(CPACK_NSIS_MUI_FINISHPAGE_RUN lanqi.exe)
  set(CPACK_NSIS_URL_INFO_ABOUT ${PROJECT_HOMEPAGE_URL})
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
else()
  set(CPACK_GENERATOR DEB)
  # lanqi_<version>_<architecture>.deb
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The long description; the first line of the package's is the summary.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "For each kind of Taobao shop decoration block (image switchers, hot-sale lists, the customer-service panel, "
      "product descriptions and more) the program offers a form, fills the values into the block's HTML template, "
      "previews the result in a mock shop page and copies the code. lanqi-cli does the same on the command line.")
  string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
  # The libraries the programs load come from dpkg-shlibdeps. What no linker
  # sees is named here: the libraries opened on first use (mail, workbooks), a
  # font with the Chinese characters every caption and rendered picture needs,
  # and Qt's Chinese translations of its own dialogs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  get_property(late_packages GLOBAL PROPERTY LANQI_LATE_PACKAGES)
  list(REMOVE_DUPLICATES late_packages)
  list(APPEND late_packages "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${late_packages})
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()

include(CPack)
