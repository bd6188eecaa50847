# Precompiled headers for the targets that include the widget and browser
# headers: those headers are most of what each of their files costs to
# compile, and every file of such a target parses them again without this.
# LANQI_PCH=OFF builds without them, e.g. to catch a file that forgets an
# include the precompiled header happens to bring.
option(LANQI_PCH "Precompile the Qt headers of the Qt-heavy targets" ON)

set(LANQI_PCH_WIDGETS
    <QApplication> <QByteArray> <QComboBox> <QDir> <QFile> <QFileInfo> <QGridLayout> <QHash> <QLabel>
    <QLineEdit> <QList> <QObject> <QPlainTextEdit> <QPointer> <QPushButton> <QString> <QStringList> <QTimer>
    <QUrl> <QVBoxLayout> <QWidget> <functional> <memory> <optional> <vector>)
set(LANQI_PCH_BROWSER ${LANQI_PCH_WIDGETS} <QWebEngineView>)
set(LANQI_PCH_TEST ${LANQI_PCH_BROWSER} <QElapsedTimer> <QSignalSpy> <QTemporaryDir> <QTest> <QtTest>)

# lanqi_precompile_qt(TARGET WIDGETS|BROWSER|TEST)
function(lanqi_precompile_qt target kind)
  if(LANQI_PCH)
    target_precompile_headers(${target} PRIVATE ${LANQI_PCH_${kind}})
  endif()
endfunction()

# The window's units may name the browser classes (a page keeps its browser as
# the widget it is) but never call into them, so that the program starts
# without the engine's libraries: they get its headers, not its libraries.
# A call that slips in fails the program's link (src/app/CMakeLists.txt).
function(lanqi_browser_headers target)
  foreach(t Qt6::WebEngineWidgets Qt6::WebEngineCore)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${t},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # The sanitizer's vptr check of an object (a preview window, a browser) needs
  # its class's type information, which is on the browser side; the window's
  # units are built without that one check.
  if(LANQI_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()
