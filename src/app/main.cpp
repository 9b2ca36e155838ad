#include <QApplication>
#include <QLabel>

// Placeholder until the application shell lands: shows that the build and the toolkit work.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Quendrel");
    label.setMinimumSize(320, 120);
    label.setAlignment(Qt::AlignCenter);
    label.show();
    return app.exec();
}
