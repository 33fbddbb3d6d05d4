#include "Dialogs.h"
#include "UploaderWindow.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString title = QStringLiteral("Ventrova XL Uploader v2.00");
    QApplication::setApplicationDisplayName(title);
    try {
        TForm1 form;
        form.show();
        return app.exec();
    } catch (const std::exception& error) {
        dialogs().showError(nullptr, title, QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
