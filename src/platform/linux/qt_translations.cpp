/*
 * Installs one translator for Qt's own texts for the lifetime of the object. It loads the German
 * qtbase catalogue once and answers each lookup from it, or with nothing while the interface
 * language is English. Texts looked up after a change of the flag follow it without reinstalling.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "base/language_flag.h"

namespace quendrel {

// Asked for every text Qt makes: German while the flag says so, else no translation (Qt's English).
class QtTranslations::FollowingTranslator : public QTranslator {
public:
    FollowingTranslator() {
        (void)german_.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        if (ui_language_english()) return {};
        return german_.translate(context, source, disambiguation, n);
    }

    bool isEmpty() const override { return german_.isEmpty(); }

private:
    QTranslator german_;
};

QtTranslations::QtTranslations() : translator_(std::make_unique<FollowingTranslator>()) {
    QCoreApplication::installTranslator(translator_.get());
}

QtTranslations::~QtTranslations() { QCoreApplication::removeTranslator(translator_.get()); }

}  // namespace quendrel
