// lanqi-cli batch and lanqi-cli recover: a product table in, code, data files
// and pictures out; code in, a data file out; and the exit codes of both.
#include "core/datafile.h"
#include "core/textcodec.h"
#include "engine/engine.h"
#include "engine/recover.h"
#include "engine/registry.h"
#include "support/clirun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace lanqi;

namespace {

// Stands in for the shop's asset host with the one rule of its stylesheet
// that decides the picture's width: the body has no margin.
class StyleServer : public QObject {
public:
    StyleServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QByteArray body = "body { margin: 0; padding: 0; }";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/css\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

using Run = lanqi::test::CliRun;
using lanqi::test::cli;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class CliTablesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QSettings ini(path(QStringLiteral("lanqi.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("preview/assetHost"), m_styles.url());
        ini.sync();
    }

    void batchWritesEveryRowButTheFailingOne()
    {
        // GB18030, as a spreadsheet program saves on a Chinese system; row 2
        // leaves a picture empty, which the carousel refuses.
        const QString table = path(QStringLiteral("carousel.csv"));
        QVERIFY(writeAll(table, encodeGb18030(QStringLiteral("图片宽度,图片1/地址,地址1\r\n"
                                                             "1920,\"http://a.cn/1.jpg?a=1,2\",\"说\"\"好\"\"\"\r\n"
                                                             "1600,,http://b.cn\r\n"
                                                             "990,http://c.cn/3.jpg,http://c.cn\r\n"))));
        const QString out = path(QStringLiteral("carousel-out"));
        const Run r
            = cli(QStringList{QStringLiteral("batch"), QStringLiteral("carousel"), table, QStringLiteral("-o"), out}
                  + common());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("第 2 行（表格第 3 行）：你还未输入图片1/地址哦！")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("已完成 3/3 行")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("2 行已生成")), qPrintable(r.err));

        QCOMPARE(QDir(out).entryList(QDir::Files),
                 (QStringList{"1-carousel.clc", "1-carousel.html", "3-carousel.clc", "3-carousel.html"}));
        const Module &m = *findModule(QStringLiteral("carousel"));
        Values values = defaultValues(m);
        setValue(m, values, QStringLiteral("全屏轮播宽"), QStringLiteral("1920"));
        setValue(m, values, QStringLiteral("图片1"), QStringLiteral("http://a.cn/1.jpg?a=1,2"));
        setValue(m, values, QStringLiteral("地址1"), QStringLiteral("说\"好\""));
        QCOMPARE(QString::fromUtf8(readAll(out + QStringLiteral("/1-carousel.html"))), generateCode(m, values).text);
        QCOMPARE(readAll(out + QStringLiteral("/1-carousel.clc")), dataFileBytes(exportLines(m, values)));
    }

    void batchRendersEachRowAtTheLayoutWidth()
    {
        // Pictures on this machine, so the page does not wait for the web.
        const QString picture = path(QStringLiteral("sample.png"));
        QImage sample(120, 90, QImage::Format_RGB32);
        sample.fill(Qt::darkCyan);
        QVERIFY(sample.save(picture));
        QString csv = QStringLiteral("RichTextBox1(15),RichTextBox11(53),RichTextBox11(54)\r\n");
        for (int row = 1; row <= 2; ++row)
            csv += QStringLiteral("款式%1,%2,%2\r\n").arg(row).arg(picture);
        const QString table = path(QStringLiteral("desc1.csv"));
        QVERIFY(writeAll(table, csv.toUtf8()));
        const QString out = path(QStringLiteral("desc1-out"));
        const Run r
            = cli(QStringList{QStringLiteral("batch"), QStringLiteral("desc1"), table, QStringLiteral("-o"), out,
                              QStringLiteral("--render"), QStringLiteral("--quality"), QStringLiteral("90")}
                  + common());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QList<QImage> pictures;
        for (int row = 1; row <= 2; ++row) {
            QImageReader reader(QStringLiteral("%1/%2-desc1.jpg").arg(out).arg(row));
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            pictures << reader.read();
            QCOMPARE(pictures.last().width(), 752);
            QVERIFY(pictures.last().height() > 400);
            QVERIFY(QFile::exists(QStringLiteral("%1/%2-desc1.html").arg(out).arg(row)));
        }
        // The one browser showed each row's own page, not the first one again.
        QVERIFY(pictures.at(0) != pictures.at(1));
    }

    void batchErrorsHaveTheirExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QByteArray good = "宝贝标题\r\na\r\n";
        QTest::newRow("unknown column, nothing written")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT"} << QByteArray("宝贝标题,宝贝名字\r\na,b\r\n") << 1
            << "未知的列名“宝贝名字”";
        QTest::newRow("open quote") << QStringList{"groupbuy", "TABLE", "-o", "OUT"}
                                    << QByteArray("宝贝标题\r\n\"a\r\n") << 2 << "第 2 行开始";
        QTest::newRow("no output") << QStringList{"groupbuy", "TABLE"} << good << 2 << "-o";
        QTest::newRow("unknown module") << QStringList{"nosuch", "TABLE", "-o", "OUT"} << good << 2 << "nosuch";
        QTest::newRow("missing table") << QStringList{"groupbuy", "/nonexistent/t.csv", "-o", "OUT"} << good << 2
                                       << "/nonexistent/t.csv";
        QTest::newRow("no picture for this module")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--render"} << good << 2 << "groupbuy";
        QTest::newRow("quality without render")
            << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--quality", "90"} << good << 2 << "--render";
        QTest::newRow("unknown option") << QStringList{"groupbuy", "TABLE", "-o", "OUT", "--fast"} << good << 2
                                        << "--fast";
    }

    void batchErrorsHaveTheirExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, table);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString file = path(QStringLiteral("errors.csv"));
        const QString out = path(QStringLiteral("never"));
        QVERIFY(writeAll(file, table));
        args.replaceInStrings(QStringLiteral("TABLE"), file);
        args.replaceInStrings(QStringLiteral("OUT"), out);
        const Run r = cli(QStringList{QStringLiteral("batch")} + args + common());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(out));
    }

    void recoverWritesTheDataFileTheCodeCameFrom()
    {
        const Module &m = *findModule(QStringLiteral("hot8"));
        Values values = defaultValues(m);
        for (const auto &name : m.lines)
            if (m.field(name)->kind != FieldKind::Colour)
                setValue(m, values, name, values.value(name) + QStringLiteral("·改"));
        const QString code = path(QStringLiteral("hot8.txt"));
        // As a text editor on a Chinese system saves it, with a line end added.
        QVERIFY(writeAll(code, encodeGb18030(generateCode(m, values).text + QStringLiteral("\r\n"))));
        const QString data = path(QStringLiteral("hot8.clc"));
        const Run r = cli({QStringLiteral("recover"), QStringLiteral("hot8"), code, QStringLiteral("-o"), data});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(readAll(data), dataFileBytes(exportLines(m, values)));
    }

    void recoverErrorsHaveTheirExitCodes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("another module's code")
            << QStringList{"switch3", "CODE", "-o", "OUT"} << 1 << "代码与“3图切换”的模板对不上";
        QTest::newRow("no output") << QStringList{"switch3", "CODE"} << 2 << "-o";
        QTest::newRow("no code file") << QStringList{"switch3"} << 2 << "recover ID CODEFILE";
        QTest::newRow("missing code file")
            << QStringList{"switch3", "/nonexistent/c.txt", "-o", "OUT"} << 2 << "/nonexistent/c.txt";
        QTest::newRow("unknown module") << QStringList{"nosuch", "CODE", "-o", "OUT"} << 2 << "nosuch";
        // The window's cap, told before a byte is read.
        QTest::newRow("a code file past the cap") << QStringList{"groupbuy", "BIG", "-o", "OUT"} << 2
                                                  << "文件过大（超过16MB），不是模块生成的代码，无法载入！";
        QTest::newRow("diy without its package") << QStringList{"diy", "CODE", "-o", "OUT"} << 2 << "--package";
    }

    void recoverErrorsHaveTheirExitCodes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Module &groupbuy = *findModule(QStringLiteral("groupbuy"));
        const QString file = path(QStringLiteral("groupbuy.txt"));
        QVERIFY(writeAll(file, generateCode(groupbuy, defaultValues(groupbuy)).text.toUtf8()));
        const QString big = path(QStringLiteral("big.txt"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(MaxCodeSize + 1));
        }
        const QString out = path(QStringLiteral("never.clc"));
        args.replaceInStrings(QStringLiteral("BIG"), big);
        args.replaceInStrings(QStringLiteral("CODE"), file);
        args.replaceInStrings(QStringLiteral("OUT"), out);
        const Run r = cli(QStringList{QStringLiteral("recover")} + args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList common() const
    {
        return {QStringLiteral("--settings"), path(QStringLiteral("lanqi.ini")), QStringLiteral("--work-dir"),
                path(QStringLiteral("work"))};
    }

    QTemporaryDir m_dir;
    StyleServer m_styles;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CliTablesTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "cli_tables_test.moc"
