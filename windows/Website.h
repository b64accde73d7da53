#pragma once

#include "common/WebsiteAddress.h"

#include <QString>
#include <QStringView>
#include <QUrl>

class QWidget;

namespace website {

// The web address as the program's captions show it: the host, without the scheme.
QString Address();

// A link label's caption: "Click here to visit" and the address, `after` behind it, with
// the spaces around them that the labels' white backgrounds span.
QString LinkCaption(QStringView after = {});

// Opens the website in the user's browser. It hands the address to the desktop as a URL
// (no shell, no command line made from text), does not wait for the browser, and reports
// nothing if no browser can be started.
void Open();

} // namespace website
