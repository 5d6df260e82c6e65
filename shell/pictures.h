#pragma once
// The main library's picture resources, by the names the windows give them: the product picture
// "c:\korel2010\korel2010.bmp", the organiser's "c:\korel\orgniser\orgpic.bmp", and the stock
// toolbar pictures ("Retrieve!", "Exit!"...). An unknown name gives a null pixmap. GUI thread only.
#include <QPixmap>

#include <string_view>

namespace shell {
QPixmap picture(std::string_view name);
}
