// Draws the program's icon at the given sizes: a blue rounded square with two white arrows that
// point opposite ways, the switch between sets. Run at build time; writes quendrel-<size>.png.
//   draw_icon <output folder> <size>...

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdlib>

namespace {

// One arrow along y = `y`, from `from_x` to `to_x`, with its head at `to_x`; in units of a 64-grid.
QPainterPath arrow(double from_x, double to_x, double y) {
    const double shaft = 5.0;
    const double head_length = 12.0;
    const double head_half = 11.0;
    double direction = to_x > from_x ? 1.0 : -1.0;
    double neck = to_x - direction * head_length;
    QPainterPath path;
    path.moveTo(from_x, y - shaft);
    path.lineTo(neck, y - shaft);
    path.lineTo(neck, y - head_half);
    path.lineTo(to_x, y);
    path.lineTo(neck, y + head_half);
    path.lineTo(neck, y + shaft);
    path.lineTo(from_x, y + shaft);
    path.closeSubpath();
    return path;
}

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);

    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor(0x1a, 0x86, 0xe0));
    fill.setColorAt(1, QColor(0x00, 0x5f, 0xb8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);

    painter.setBrush(Qt::white);
    painter.drawPath(arrow(13, 52, 22));
    painter.drawPath(arrow(51, 12, 42));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int i = 2; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        QString file = QString("%1/quendrel-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (size <= 0 || !draw(size).save(file, "PNG")) return 1;
    }
    return 0;
}
