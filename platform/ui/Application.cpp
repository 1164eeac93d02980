#include "Application.h"

#include "Form.h"
#include "WaitingWrite.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ctb::ui {

bool setupApplication(QApplication& app)
{
    // Numbers and dates the system shows go through the pt-BR module, whatever
    // the machine's locale; this is for the texts and widgets of Qt itself.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto* translator = new QTranslator(&app);
    const bool loaded =
        translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    installKeyDispatcher();
    installWaitingWrite();
    return loaded;
}

}  // namespace ctb::ui
