// The shop runtime in a real browser with no network: previews of the
// defaults load every picture from the program and ask nothing of the
// outside, the widgets move as on the shop (by themselves and under the
// mouse), the description pages render at the layout width, and "remote"
// sends the shop's files to the asset host again.
#include "app/module_thumbnails.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "framework/previewwindow.h"
#include "framework/renderservice.h"
#include "render/page_thumbnails.h"
#include "render/render_window.h"
#include "render/sample_pictures.h"
#include "render/shop_runtime.h"
#include "support/loopbackhttp.h"
#include "support/testmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <QWebEngineView>
#include <memory>

using namespace lanqi;

namespace {

constexpr int SwitchMs = 3000; // hover delay and animation, with room for a slow machine

} // namespace

class ShopRuntimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        m_view.reset(viewerBrowser(QStringLiteral("WebBrowser1"), nullptr));
        m_view->resize(1280, 900);
        m_view->show();
        clearOutsideRequests();
    }
    void cleanup()
    {
        m_view.reset();
        m_sandbox.reset();
    }

    void samplePictures_nameTheirSizeAndStayOnTheSampleHost()
    {
        const QString address = sampleAddress(7, QSize(420, 615));
        QCOMPARE(address, QStringLiteral("https://img.lanqi-soft.com/sample/420x615/07.jpg"));
        QCOMPARE(sampleSize(QUrl(address)), QSize(420, 615));
        // Only the sample host's addresses are drawn, and never beyond the limit.
        QCOMPARE(sampleSize(QUrl(QStringLiteral("https://img.alicdn.com/sample/420x615/07.jpg"))), QSize());
        QCOMPARE(sampleSize(QUrl(QStringLiteral("https://img.lanqi-soft.com/sample/99999x2/1.jpg"))), QSize());
        QCOMPARE(sampleSize(QUrl(QStringLiteral("https://img.lanqi-soft.com/sample/0x10/1.jpg"))), QSize());
        // A tiny picture has no room for its caption and is still drawn.
        QCOMPARE(drawPicture(samplePicture(QSize(3, 2))).size(), QSize(3, 2));
    }

    // Drawn pictures reach the browser as PNG written here; every pixel comes
    // back as drawn, with and without transparency, at odd sizes too.
    void drawnPictures_roundTripThroughPng()
    {
        QImage translucent(5, 3, QImage::Format_ARGB32);
        translucent.fill(QColor(10, 200, 30, 77));
        translucent.setPixel(4, 2, qRgba(1, 2, 3, 0));
        for (const QImage &image : {drawPicture(samplePicture(QSize(401, 532))), drawPicture(samplePicture(QSize(1, 1))),
                                    translucent}) {
            const QImage back = QImage::fromData(pngBytes(image), "PNG");
            QCOMPARE(back.size(), image.size());
            QCOMPARE(back.hasAlphaChannel(), image.hasAlphaChannel());
            const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            QCOMPARE(back.convertToFormat(format), image.convertToFormat(format));
        }
        QVERIFY(QImage::fromData(blankPng(), "PNG").pixelColor(0, 0).alpha() == 0);
    }

    void configs_areReadLeniently_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("json");
        QTest::newRow("single quotes, bare true")
            << "{'effect': 'scrollx','contentCls':'content','autoplay': '1','circular': true}"
            << R"({"effect":"scrollx","contentCls":"content","autoplay":"1","circular":true})";
        // TOP9's own: line breaks and tabs inside, and a comma missing.
        QTest::newRow("missing comma")
            << "{'effect': 'scrollx',\r\t\t'steps':1,\r 'viewSize':[890],\r 'autoplay':true "
               "\r\t'contentCls':'piaofu'\r }"
            << R"({"effect":"scrollx","steps":1,"viewSize":[890],"autoplay":true,"contentCls":"piaofu"})";
        QTest::newRow("nested")
            << "{ 'trigger':'.zh1','align':{'node':'.zh1', 'offset':[-63,-88],'points':['tr','tr'] }}"
            << R"({"trigger":".zh1","align":{"node":".zh1","offset":[-63,-88],"points":["tr","tr"]}})";
        QTest::newRow("cut short") << "{'effect': 'fade', 'a"
                                   << R"({"effect":"fade"})";
        QTest::newRow("not an object") << "effect: fade"
                                       << "{}";
        QTest::newRow("stray characters") << "{'a':1 :: } ]"
                                          << R"({"a":1})";
    }
    void configs_areReadLeniently()
    {
        QFETCH(QString, config);
        QFETCH(QString, json);
        load(QStringLiteral("<!DOCTYPE html><script src=\"https://g.alicdn.com/kissy/k/1.3.0/seed-min.js\"></script>"));
        const QString script
            = QStringLiteral("JSON.stringify(LanqiShop.readConfig(%1))")
                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray{config}).toJson(QJsonDocument::Compact))
                           .mid(1)
                           .chopped(1));
        QCOMPARE(js(script).toString(), json);
    }

    // Every module's preview of its defaults: the runtime is there, every
    // picture comes out whole and at the size its address names, and nothing
    // is asked of the outside.
    void defaultPreviews_loadEveryPictureAndStayOnThisMachine()
    {
        QStringList previewed;
        for (const Module *m : allModules()) {
            const Outcome page = previewPage(*m, defaultValues(*m));
            if (!page.ok())
                continue;
            previewed << m->id;
            clearOutsideRequests();
            QVERIFY2(load(page.text), qPrintable(m->id));
            QVERIFY2(js(QStringLiteral("!!window.LanqiShop || !document.querySelector('.J_TWidget')")).toBool(),
                     qPrintable(m->id));
            const QString broken
                = js(QStringLiteral(
                         "Array.from(document.images).filter(function (i) { return !i.complete || !i.naturalWidth; })"
                         ".map(function (i) { return i.src; }).join(' ')"))
                      .toString();
            QVERIFY2(broken.isEmpty(), qPrintable(m->id + QStringLiteral(": ") + broken));
            const QString wrongSize
                = js(QStringLiteral("Array.from(document.images).filter(function (i) {"
                                    " var m = i.src.match(/\\/sample\\/(\\d+)x(\\d+)\\//);"
                                    " return m && (i.naturalWidth != m[1] || i.naturalHeight != m[2]); })"
                                    ".map(function (i) { return i.src; }).join(' ')"))
                      .toString();
            QVERIFY2(wrongSize.isEmpty(), qPrintable(m->id + QStringLiteral(": ") + wrongSize));
            QVERIFY2(outsideRequests().isEmpty(),
                     qPrintable(m->id + QStringLiteral(": ") + outsideRequests().value(0).toString()));
        }
        QVERIFY(previewed.contains(QStringLiteral("switch3")));
        QVERIFY(previewed.contains(QStringLiteral("desc1")));
    }

    void switch3_slidesByItselfAndOnHoveringItsNav()
    {
        preview(QStringLiteral("switch3"));
        QCOMPARE(js(QStringLiteral("LanqiShop.widgets.length")).toInt(), 8);
        QCOMPARE(contentOffset(0), QStringLiteral("0px"));
        // Autoplay: one step of one picture within the five-second interval.
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(0), QStringLiteral("-230px"), 6500);
        QVERIFY(
            js(QStringLiteral("document.querySelectorAll('.d0 .nav li')[1].classList.contains('ks-active')")).toBool());

        hover(QStringLiteral(".d5 .nav li"), 2);
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(5), QStringLiteral("-460px"), SwitchMs);
        QVERIFY(
            js(QStringLiteral("document.querySelectorAll('.d5 .nav li')[2].classList.contains('ks-active')")).toBool());
    }

    void switch3_wrapsRoundSeamlessly()
    {
        preview(QStringLiteral("switch3"));
        // From the last picture onwards: the first one is shown beyond the
        // last, then everything is put back at the start.
        const QString w = QStringLiteral("LanqiShop.widgets[7].widget");
        js(w + QStringLiteral(".stop(); ") + w + QStringLiteral(".switchTo(2);"));
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(7), QStringLiteral("-460px"), SwitchMs);
        js(w + QStringLiteral(".next();"));
        QTRY_VERIFY_WITH_TIMEOUT(contentOffset(7).chopped(2).toDouble() < -460, SwitchMs);
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(7) + js(w + QStringLiteral(".panels[0].style.position")).toString(),
                                  QStringLiteral("0px"), SwitchMs);
        // And backwards, from the first to the last.
        js(w + QStringLiteral(".prev();"));
        QTRY_VERIFY_WITH_TIMEOUT(contentOffset(7).chopped(2).toDouble() > 0, SwitchMs);
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(7) + js(w + QStringLiteral(".panels[2].style.left")).toString(),
                                  QStringLiteral("-460px"), SwitchMs);
    }

    // Hovering a thumbnail of the carousels shows its picture.
    void carousels_switchOnHoveringTheirThumbnails_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("thumbnails");
        QTest::addColumn<int>("widget");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("offset");
        QTest::newRow("full-screen carousel") << "carousel"
                                              << ".fsc-thumb-list li" << 1 << 2 << "-3840px";
        QTest::newRow("15图切换") << "switch15"
                                  << ".top20 .nav li" << 0 << 4 << "-1248px";
        QTest::newRow("TOP9") << "top9"
                              << ".top20 .nav li" << 1 << 3 << "-2844px";
        QTest::newRow("20图切换") << "switch20"
                                  << ".top20 .nav li" << 0 << 5 << "-2100px";
    }
    void carousels_switchOnHoveringTheirThumbnails()
    {
        QFETCH(QString, module);
        QFETCH(QString, thumbnails);
        QFETCH(int, widget);
        QFETCH(int, index);
        QFETCH(QString, offset);
        preview(module);
        QCOMPARE(contentOffset(widget), QStringLiteral("0px"));
        hover(thumbnails, index);
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(widget), offset, SwitchMs);
    }

    // TOP9's arrows: a press steps on, and back from the first wraps round
    // to the last.
    void top9_arrowsStepThroughTheProducts()
    {
        preview(QStringLiteral("top9"));
        press(QStringLiteral(".top20 .next"));
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(1), QStringLiteral("-948px"), SwitchMs);
        press(QStringLiteral(".top20 .prev"));
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(1), QStringLiteral("0px"), SwitchMs);
        press(QStringLiteral(".top20 .prev"));
        QTRY_COMPARE_WITH_TIMEOUT(contentOffset(1), QStringLiteral("-7584px"), SwitchMs);
        QVERIFY(
            js(QStringLiteral("document.querySelectorAll('.top20 .nav li')[8].classList.contains('active')")).toBool());
    }

    void zoom12_popUpShowsBesideThePictureOnHover()
    {
        preview(QStringLiteral("zoom12"));
        const QString popUp = QStringLiteral("document.querySelectorAll('.J_TWidget')[0]");
        QCOMPARE(js(popUp + QStringLiteral(".style.display")).toString(), QStringLiteral("none"));
        hover(QStringLiteral(".hnlpm3a01"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(js(popUp + QStringLiteral(".style.display")).toString(), QStringLiteral("block"),
                                  SwitchMs);
        // Aligned at the points 'lc', which the platform reads as the middle
        // of the top edge, and moved by the offset (32, -88).
        const QVariantList at
            = js(QStringLiteral(
                     "(function () { var p = %1.getBoundingClientRect(), n = document.querySelector('.hnlpm3a01')"
                     ".getBoundingClientRect(); return [(p.left + p.width / 2) - (n.left + n.width / 2), p.top - "
                     "n.top]; })()")
                     .arg(popUp))
                  .toList();
        QCOMPARE(at.value(0).toDouble(), 32.0);
        QCOMPARE(at.value(1).toDouble(), -88.0);

        hover(QStringLiteral(".hnlpm3a06"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(js(popUp + QStringLiteral(".style.display")).toString(), QStringLiteral("none"),
                                  SwitchMs);
    }

    // The two description pages as the renderer takes them: the layout
    // width exactly, with nothing fetched from the outside.
    void descriptions_renderAtTheLayoutWidthOffline_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("描述一") << "desc1";
        QTest::newRow("size chart") << "sizechart";
    }
    void descriptions_renderAtTheLayoutWidthOffline()
    {
        QFETCH(QString, module);
        const Module *m = findModule(module);
        QVERIFY(m);
        const QString path = m_sandbox->path(QStringLiteral("render.htm"));
        QVERIFY(writeTextFile(path, m->renderPage(*m, defaultValues(*m)).text));
        std::unique_ptr<RenderWindow> window(makeRenderWindow());
        const QImage picture = window->renderFile(path);
        QCOMPARE(picture.width(), RenderWindow::kHomeWidth);
        QVERIFY(picture.height() > 400);
        QVERIFY2(outsideRequests().isEmpty(), qPrintable(outsideRequests().value(0).toString()));
    }

    void remoteAssets_comeFromTheAssetHost()
    {
        test::LoopbackHttp host;
        host.fallback({}); // an empty page for everything
        Settings::setText(keys::AssetHost, host.url({}));
        Settings::setText(keys::PreviewAssets, QStringLiteral("remote"));
        preview(QStringLiteral("switch3"));
        QVERIFY(!host.targets().filter(QStringLiteral("seed-min.js")).isEmpty());
        QVERIFY(!host.targets().filter(QStringLiteral("global-min.css")).isEmpty());
        QVERIFY(!js(QStringLiteral("!!window.LanqiShop")).toBool());
        // Sample pictures are the program's either way.
        QCOMPARE(js(QStringLiteral("document.querySelector('.d0 .content img').naturalWidth")).toInt(), 230);
    }

    // The select page's thumbnail: the module's own preview, drawn small
    // once and then taken from the cache.
    void thumbnails_showTheDefaultPreviewAndAreKept()
    {
        QPixmap placeholder(160, 90);
        placeholder.fill(Qt::magenta);
        QLabel first;
        first.setPixmap(placeholder);
        showModuleThumbnail(&first, QStringLiteral("switch3"));
        QCOMPARE(first.pixmap().toImage().pixelColor(80, 45), QColor(Qt::magenta)); // nothing drawn unseen
        first.show();
        QTRY_VERIFY_WITH_TIMEOUT(first.pixmap().toImage().pixelColor(80, 45) != QColor(Qt::magenta), 60000);
        const QImage picture = first.pixmap().toImage();
        QCOMPARE(picture.size(), QSize(160, 90));
        // The top of the page at its width: the slides' black ground above
        // the light sample pictures.
        QVERIFY(qGray(picture.pixel(80, 0)) < 40);
        QVERIFY(qGray(picture.pixel(28, 40)) > 200);

        const QString kept
            = PageThumbnails::folder() + u'/' + moduleThumbnailKey(QStringLiteral("switch3")) + QStringLiteral(".png");
        QVERIFY2(QFile::exists(kept), qPrintable(kept));
        QLabel second;
        second.setPixmap(placeholder);
        showModuleThumbnail(&second, QStringLiteral("switch3"));
        second.show(); // the kept picture is there as it shows, nothing drawn again
        QCOMPARE(second.pixmap().toImage(), picture.convertToFormat(second.pixmap().toImage().format()));
        // The render window goes once nothing is left to draw.
        QTRY_VERIFY(!PageThumbnails::instance().isBusy());
    }

private:
    bool load(const QString &page)
    {
        const QString path = m_sandbox->path(QStringLiteral("page.htm"));
        if (!writeTextFile(path, page))
            return false;
        m_view->load(QUrl::fromLocalFile(path));
        return test::waitForLoad(m_view.get());
    }

    void preview(const QString &id)
    {
        const Module *m = findModule(id);
        QVERIFY(m);
        QVERIFY(load(previewPage(*m, defaultValues(*m)).text));
    }

    QVariant js(const QString &script) { return test::evaluate(m_view.get(), script); }

    // Where the content of the page's i-th widget has scrolled to.
    QString contentOffset(int widget)
    {
        return js(QStringLiteral("LanqiShop.widgets[%1].widget.content.style.left").arg(widget)).toString();
    }

    // Moves the real mouse onto the middle of the index-th element the
    // selector finds, from outside the page, as a visitor would.
    void hover(const QString &selector, int index) { middleOf(selector, index, false); }
    void press(const QString &selector) { middleOf(selector, 0, true); }

    void middleOf(const QString &selector, int index, bool press)
    {
        const QVariantList r
            = js(QStringLiteral(
                     "(function () { var e = document.querySelectorAll('%1')[%2]; e.scrollIntoView({block: 'center', "
                     "inline: 'center'}); var r = e.getBoundingClientRect(); return [r.left + r.width / 2, "
                     "r.top + r.height / 2]; })()")
                     .arg(selector)
                     .arg(index))
                  .toList();
        QVERIFY2(r.size() == 2, qPrintable(selector));
        QWidget *target = m_view->focusProxy();
        QTest::mouseMove(target, QPoint(1, 1));
        const QPoint at(int(r.at(0).toDouble()), int(r.at(1).toDouble()));
        QTest::mouseMove(target, at);
        if (press) {
            QTest::mousePress(target, Qt::LeftButton, {}, at);
            QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        }
    }

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<QWebEngineView> m_view;
};

LANQI_WIDGET_TEST_MAIN(ShopRuntimeTest)

#include "shop_runtime_test.moc"
