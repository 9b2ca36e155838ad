/*
 * Builds the program's icon from those bundled PNG sizes that load, falling back to a plain
 * 16-pixel square of one colour when none does.
 */
#include "platform/program_icon.h"

#include <QIcon>
#include <QPixmap>

namespace quendrel {

QIcon program_icon() {
    QIcon icon;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        QPixmap image(QStringLiteral(":/quendrel/icons/quendrel-%1.png").arg(size));
        if (!image.isNull()) icon.addPixmap(image);
    }
    if (!icon.isNull()) return icon;
    QPixmap plain(16, 16);
    plain.fill(QColor(0x00, 0x67, 0xC0));
    return QIcon(plain);
}

}  // namespace quendrel
