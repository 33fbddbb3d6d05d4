#include "AppStart.h"
#include "Dialogs.h"
#include "LogWindow.h"
#include "MainWindow.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt shows no task bar text apart from the window caption; the application
    // name is what the desktop groups and names the program by.
    QApplication::setApplicationName(QLatin1String(ApplicationTitle));
    try {
        CreateForms();
        Form1->show();
        Form3->OfferRecoveredLog(Form1);
        app.exec();
    } catch (const std::exception& error) {
        dialogs().showError(nullptr, QLatin1String(ApplicationTitle), QString::fromLocal8Bit(error.what()));
    }
    DestroyForms();
    return 0;
}
