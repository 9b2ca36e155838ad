/*
 * Starts the Qt application for one run, then box closing on termination and Qt's translated
 * texts, both of which need it.
 */
#include "app/qt_toolkit.h"

#include <QApplication>

#include "platform/boxes_closed_on_termination.h"
#include "platform/qt_translations.h"

namespace quendrel {

QtToolkit::QtToolkit(const CoreContext& core, const std::string& program, int termination_notice)
    : program_(program), argv_{program_.data(), nullptr} {
    application_ = std::make_unique<QApplication>(argc_, argv_);
    // Closing the settings window must not end the tray run.
    QApplication::setQuitOnLastWindowClosed(false);
    boxes_closed_on_termination_ = std::make_unique<BoxesClosedOnTermination>(termination_notice);
    translations_ = std::make_unique<QtTranslations>(core);
}

QtToolkit::~QtToolkit() = default;

}  // namespace quendrel
