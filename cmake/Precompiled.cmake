# Precompiled headers for the targets that include the widget and browser
# headers: those headers are most of what each of their files costs to
# compile, and every file of such a target parses them again without this.
# LANQI_PCH=OFF builds without them, e.g. to catch a file that forgets an
# include the precompiled header happens to bring.
option(LANQI_PCH "Precompile the Qt headers of the Qt-heavy targets" ON)

set(LANQI_PCH_WIDGETS
    <QApplication> <QByteArray> <QComboBox> <QDir> <QFile> <QFileInfo> <QGridLayout> <QHash> <QLabel>
    <QLineEdit> <QList> <QObject> <QPlainTextEdit> <QPointer> <QPushButton> <QString> <QStringList> <QTimer>
    <QUrl> <QVBoxLayout> <QWebEngineView> <QWidget> <functional> <memory> <optional> <vector>)
set(LANQI_PCH_TEST ${LANQI_PCH_WIDGETS} <QElapsedTimer> <QSignalSpy> <QTemporaryDir> <QTest> <QtTest>)

# lanqi_precompile_qt(TARGET WIDGETS|TEST)
function(lanqi_precompile_qt target kind)
  if(LANQI_PCH)
    target_precompile_headers(${target} PRIVATE ${LANQI_PCH_${kind}})
  endif()
endfunction()
