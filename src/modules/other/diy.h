#pragma once
// 更多DIY模块: a page whose template comes from a module package chosen while
// the program runs. The descriptor lives in diy.cpp, the package load in
// diyload.cpp.
#include "crypto/package.h"
#include "engine/module.h"

class QWidget;

namespace lanqi {
class ModulePage;
}

namespace lanqi::diy {

inline constexpr const char16_t *ModuleId = u"diy";

// The hidden state box that holds header line 1 … 5 of the loaded package.
QString headerBox(int line);
QString templateBox();

// "模块选择": asks for a package file and loads it on a worker thread, the
// button disabled until it is in; then the page shows the package's module.
void choosePackage(ModulePage &page);
// Loads again the package a draft of the page names, if it is still there,
// without previewing it or telling anything.
void reloadPackage(ModulePage &page);

} // namespace lanqi::diy
