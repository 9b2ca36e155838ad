/*
 * True only when the build defines QUENDREL_RELIES_ON_QT_NAMES and the running Qt reports version
 * 6.4.
 */
#include "platform/linux/qt_names.h"

#include <QLibraryInfo>
#include <QVersionNumber>

namespace quendrel {

bool relies_on_qt_names() {
#ifdef QUENDREL_RELIES_ON_QT_NAMES
    const QVersionNumber running = QLibraryInfo::version();
    return running.majorVersion() == 6 && running.minorVersion() == 4;
#else
    return false;
#endif
}

}  // namespace quendrel
