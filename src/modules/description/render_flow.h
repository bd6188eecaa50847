#pragma once
// Turning a description into one picture. Each of the two description modules
// builds its own render page; everything after that is common: the button
// goes busy, the page goes to the preview file and into the hidden render
// browser, and when the browser has the page the picture is taken and offered
// for saving as a JPEG.
//
// Also here: what the two description pages share besides the renderer, the
// controls they reach on each other's page and their layout helpers.
#include "framework/module.h"

#include <QString>

class QGridLayout;
class QWidget;
namespace lanqi {

class RenderWindow;

class ModulePage;

// A module's render page from its field values, built the same way for the
// "生成图片" button and for `lanqi-cli render`.
using RenderPageBuilder = Outcome (*)(const Module &, const Values &);
bool registerRenderPage(const char *id, RenderPageBuilder builder);
RenderPageBuilder renderPageBuilder(const QString &moduleId); // null: no picture

// Starts a render of the page's module, with the page's button of that index
// as the one that goes busy. Returns at once; the rest follows the browser.
void requestRender(ModulePage &page, int buttonIndex);

// A render window as every render uses it: on the default browser profile and
// letting the page, a local file, load the pictures and shop styles it names
// on the web.
RenderWindow *makeRenderWindow();
// The program's hidden render window, loaded on first use.
RenderWindow *renderWindow();
void closeRenderWindow();

// The signal box. Every change of its text, even to the text it already has,
// gives both "生成图片" buttons back.
inline constexpr const char16_t *RenderSignalBox = u"Text18(71)";
inline constexpr const char16_t *RenderSignalDefault = u"生成图片按键";
void setRenderSignal(const QString &text);
void resetRenderButtons();

// The JPEG quality shown on 描述一's quality list, which both modules save with.
int pictureQuality();
// The scratch bitmap of the last saved picture, in the work folder.
QString renderBitmapPath();

// A control of either description page: through the main window when there is
// one, otherwise among the top-level windows (a page on its own, in a test).
QWidget *findDescriptionControl(const QString &name);
template <typename T>
T *findDescriptionControl(const QString &name)
{
    return qobject_cast<T *>(findDescriptionControl(name));
}

// For pages that lay their boxes out like their output: takes every item out of the grid; the caption labels the page builder made
// (they have no object name) go, the named controls stay for placing anew.
void clearGrid(QGridLayout *grid);

} // namespace lanqi
