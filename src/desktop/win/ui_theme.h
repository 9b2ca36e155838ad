#pragma once
// The colours of one settings window in the light and the dark scheme. The scheme follows the
// application palette (dark when its window colour is dark) unless it has been forced.

#include <QColor>
#include <QObject>
#include <QString>
#include <optional>
#include <string_view>

namespace quendrel {

// "#rrggbb" or "#rrggbbaa" (alpha last) as a colour; an invalid colour for anything else.
QColor colour_from_rgba_text(std::string_view text);

// The colour with its alpha replaced by `alpha` (clamped to 0..1, rounded to the nearest step).
QColor with_alpha(QColor colour, double alpha);

class UiTheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY schemeChanged)
    // Palette roles.
    Q_PROPERTY(QColor accent READ accent NOTIFY schemeChanged)
    Q_PROPERTY(QColor accent_foreground READ accent_foreground NOTIFY schemeChanged)
    Q_PROPERTY(QColor background READ background NOTIFY schemeChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY schemeChanged)
    Q_PROPERTY(QColor control_background READ control_background NOTIFY schemeChanged)
    // Tints derived from the danger colour and the accent.
    Q_PROPERTY(QColor danger_strong READ danger_strong NOTIFY schemeChanged)
    Q_PROPERTY(QColor danger_soft READ danger_soft NOTIFY schemeChanged)
    Q_PROPERTY(QColor accent_strong READ accent_strong NOTIFY schemeChanged)
    Q_PROPERTY(QColor accent_soft READ accent_soft NOTIFY schemeChanged)
    // Fixed pairs the components use directly.
    Q_PROPERTY(QColor hover_fill READ hover_fill NOTIFY schemeChanged)
    Q_PROPERTY(QColor pressed_fill READ pressed_fill NOTIFY schemeChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY schemeChanged)
    Q_PROPERTY(QColor card READ card NOTIFY schemeChanged)
    Q_PROPERTY(QColor popup_border READ popup_border NOTIFY schemeChanged)
    Q_PROPERTY(QColor success READ success NOTIFY schemeChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY schemeChanged)
    Q_PROPERTY(QColor strong_foreground READ strong_foreground NOTIFY schemeChanged)
    Q_PROPERTY(QColor muted_foreground READ muted_foreground NOTIFY schemeChanged)
    Q_PROPERTY(QColor sidebar READ sidebar NOTIFY schemeChanged)
    Q_PROPERTY(QString icon_font READ icon_font CONSTANT)

public:
    explicit UiTheme(QObject* parent = nullptr);

    bool dark() const;
    // Forces the dark (true) or light (false) scheme; nullopt follows the application palette again.
    void force_scheme(std::optional<bool> dark);

    QColor accent() const { return pair("#005fb8", "#60cdff"); }
    QColor accent_foreground() const { return pair("#ffffff", "#000000"); }
    QColor background() const { return pair("#fafafa", "#1c1c1c"); }
    QColor foreground() const { return pair("#000000e6", "#ffffff"); }
    QColor control_background() const { return pair("#ffffffb3", "#ffffff0f"); }
    QColor danger_strong() const { return with_alpha(danger(), dark() ? 0.34 : 0.26); }
    QColor danger_soft() const { return with_alpha(danger(), dark() ? 0.15 : 0.10); }
    QColor accent_strong() const { return with_alpha(accent(), dark() ? 0.30 : 0.24); }
    QColor accent_soft() const { return with_alpha(accent(), dark() ? 0.12 : 0.09); }
    QColor hover_fill() const { return pair("#0000000b", "#ffffff10"); }
    QColor pressed_fill() const { return pair("#00000005", "#ffffff08"); }
    QColor hairline() const { return pair("#00000016", "#ffffff17"); }
    QColor card() const { return pair("#ffffff", "#272727"); }
    QColor popup_border() const { return pair("#00000028", "#ffffff29"); }
    QColor success() const { return pair("#0f7b0f", "#6ccb5f"); }
    QColor danger() const { return pair("#c42b1c", "#ff99a4"); }
    QColor strong_foreground() const { return foreground(); }
    QColor muted_foreground() const { return with_alpha(foreground(), 0.62); }
    QColor sidebar() const { return pair("#ececec", "#202020"); }
    QString icon_font() const;

    // For colours that a single component uses: QML passes the "#rrggbbaa" text as written.
    Q_INVOKABLE QColor rgba(const QString& text) const;
    Q_INVOKABLE QColor alpha(const QColor& colour, double alpha) const;
    // Font sizes are given in logical pixels, fractions included; fonts take them as points.
    Q_INVOKABLE double pt(double pixels) const;

signals:
    void schemeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor pair(std::string_view light, std::string_view dark) const;
    void update_scheme();

    bool palette_dark_ = false;
    std::optional<bool> forced_;
    bool dark_ = false;
};

// Makes the embedded icon font known to the application; returns its family name.
QString load_icon_font();

}  // namespace quendrel
