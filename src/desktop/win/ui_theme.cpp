/*
 * Decides whether a settings window uses its light or dark colours, and turns "#rrggbb" or
 * "#rrggbbaa" text into colours. The scheme is read from the application palette at construction,
 * read again on each palette change through an event filter, and can be overridden by
 * force_scheme. Every colour getter reads dark_ through pair, so schemeChanged makes QML bindings
 * fetch fresh colours.
 */
#include "win/ui_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace quendrel {
namespace {

bool application_palette_dark() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace

QColor colour_from_rgba_text(std::string_view text) {
    // The size check runs first, so front() is never read on empty text.
    if ((text.size() != 7 && text.size() != 9) || text.front() != '#') return {};
    bool ok = false;
    const uint value = QString::fromLatin1(text.data() + 1, static_cast<qsizetype>(text.size() - 1)).toUInt(&ok, 16);
    if (!ok) return {};
    if (text.size() == 7) return QColor::fromRgb(value | 0xff000000u);
    // The text parses as 0xrrggbbaa, so alpha moves to the top byte: "#ff000080" becomes
    // 0x80ff0000, red at half alpha.
    return QColor::fromRgba(((value & 0xffu) << 24) | (value >> 8));
}

QColor with_alpha(QColor colour, double alpha) {
    // For example, alpha 0.62 gives 158.1, stored as 158.
    colour.setAlpha(static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0)));
    return colour;
}

QString load_icon_font() {
    // The static is set up once per process, so a failed load keeps returning an empty family.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

UiTheme::UiTheme(QObject* parent) : QObject(parent) {
    palette_dark_ = application_palette_dark();
    dark_ = palette_dark_;
    QCoreApplication::instance()->installEventFilter(this);
}

bool UiTheme::dark() const { return dark_; }

void UiTheme::force_scheme(std::optional<bool> dark) {
    forced_ = dark;
    update_scheme();
}

QString UiTheme::icon_font() const { return load_icon_font(); }

QColor UiTheme::rgba(const QString& text) const { return colour_from_rgba_text(text.toStdString()); }

QColor UiTheme::alpha(const QColor& colour, double alpha) const { return with_alpha(colour, alpha); }

double UiTheme::pt(double pixels) const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dpi, 12 pixels give 9 points.
    return pixels * 72.0 / dpi;
}

bool UiTheme::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        palette_dark_ = application_palette_dark();
        update_scheme();
    }
    // Returning false passes the event on unchanged.
    return false;
}

QColor UiTheme::pair(std::string_view light, std::string_view dark) const {
    return colour_from_rgba_text(dark_ ? dark : light);
}

void UiTheme::update_scheme() {
    const bool dark = forced_.value_or(palette_dark_);
    // Emitting only on a real change keeps QML from re-reading colours needlessly.
    if (dark == dark_) return;
    dark_ = dark;
    emit schemeChanged();
}

}  // namespace quendrel
