/*
 * Installs one translator on the application for Qt's own texts and removes it when the owner is
 * destroyed. The translator holds Qt's German qtbase catalogue from the system's translations
 * folder, and it checks the run's language on every lookup, so a change of language shows at the
 * next text Qt asks for.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quendrel {

// Asked for every text Qt makes: German while the run's language is, else no translation (Qt's English).
class QtTranslations::FollowingTranslator : public QTranslator {
public:
    // A failed load is ignored: the catalogue stays empty, and every lookup then finds nothing.
    explicit FollowingTranslator(const CoreContext& core) : core_(core) {
        (void)german_.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        // An empty answer means no translation, so Qt keeps its English source text.
        if (core_.language() == UiLanguage::English) return {};
        return german_.translate(context, source, disambiguation, n);
    }

    bool isEmpty() const override { return german_.isEmpty(); }

private:
    const CoreContext& core_;
    QTranslator german_;
};

QtTranslations::QtTranslations(const CoreContext& core) : translator_(std::make_unique<FollowingTranslator>(core)) {
    QCoreApplication::installTranslator(translator_.get());
}

QtTranslations::~QtTranslations() { QCoreApplication::removeTranslator(translator_.get()); }

}  // namespace quendrel
