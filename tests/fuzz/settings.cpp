// ctb.ini and the machine's settings read at start: the database settings, a
// window's placement and a grid's column layout. A refusal names the key; what
// is accepted, written to a new file and read again, gives the same settings.
#include "ConnectionParams.h"
#include "FuzzSupport.h"
#include "Placement.h"

#include <QApplication>
#include <QHeaderView>
#include <QSettings>
#include <QStandardItemModel>
#include <QWidget>
#include <stdexcept>

using ctb::db::ConnectionParams;

namespace {

const QString Padrao = QStringLiteral("/dados/ctb.fdb");

struct Leitura {
    ConnectionParams p;
    QString erro;  // the refusal, when there was one
};

Leitura ler(const QString& arquivo)
{
    QSettings s(arquivo, QSettings::IniFormat);
    try {
        return {ConnectionParams::fromSettings(s, Padrao), {}};
    } catch (const std::runtime_error& e) {
        return {{}, QString::fromUtf8(e.what())};
    }
}

void banco(const QString& arquivo)
{
    {
        // Only the password file the target made: the input may name any file.
        QSettings s(arquivo, QSettings::IniFormat);
        const QString senha = s.value(QStringLiteral("Database/PasswordFile")).toString();
        if (!senha.isEmpty() && senha != u"senha" && senha != u"ctb.ini")
            return;
    }
    const Leitura l = ler(arquivo);
    if (!l.erro.isEmpty()) {
        FUZZ_CHECK(l.erro.contains(QStringLiteral("LockTimeout inválido em ctb.ini")) ||
                       l.erro.contains(QStringLiteral("arquivo de senha"), Qt::CaseInsensitive),
                   "a refusal that names neither key: " + l.erro);
        return;
    }
    const ConnectionParams& p = l.p;
    FUZZ_CHECK(p.lockTimeoutSeconds >= 1 && p.lockTimeoutSeconds <= 32767,
               QStringLiteral("lock timeout %1 accepted").arg(p.lockTimeoutSeconds));
    FUZZ_CHECK(!p.database.isEmpty(), "no database");
    FUZZ_CHECK(p.isServer() || QDir::isAbsolutePath(p.database), "a relative database path: " + p.database);

    const QString copia = ctb::fuzz::caminho(QStringLiteral("copia/ctb.ini"));
    QFile::remove(copia);
    {
        QSettings s(copia, QSettings::IniFormat);
        s.setValue(QStringLiteral("Database/Path"), p.database);
        s.setValue(QStringLiteral("Database/User"), p.user);
        if (!p.role.isEmpty())
            s.setValue(QStringLiteral("Database/Role"), p.role);
        s.setValue(QStringLiteral("Database/LockTimeout"), p.lockTimeoutSeconds);
        s.sync();
    }
    const Leitura r = ler(copia);
    FUZZ_CHECK(r.erro.isEmpty(), "the settings written back are refused: " + r.erro);
    FUZZ_CHECK(r.p.database == p.database && r.p.user == p.user && r.p.role == p.role &&
                   r.p.lockTimeoutSeconds == p.lockTimeoutSeconds,
               QStringLiteral("written back and read again: [%1|%2|%3|%4] as [%5|%6|%7|%8]")
                   .arg(p.database, p.user, p.role)
                   .arg(p.lockTimeoutSeconds)
                   .arg(r.p.database, r.p.user, r.p.role)
                   .arg(r.p.lockTimeoutSeconds));
}

struct Grade {
    QStandardItemModel modelo{0, 5};
    QHeaderView cabecalho{Qt::Horizontal};
    Grade() { cabecalho.setModel(&modelo); }
    QString estado() const
    {
        QStringList out;
        for (int i = 0; i < cabecalho.count(); ++i)
            out << QStringLiteral("%1@%2%3").arg(cabecalho.sectionSize(i)).arg(cabecalho.visualIndex(i)).arg(
                       cabecalho.isSectionHidden(i) ? QStringLiteral("h") : QString());
        return out.join(u' ');
    }
};

void maquina(const QString& arquivo)
{
    QSettings s(arquivo, QSettings::IniFormat);
    QSettings copia(ctb::fuzz::caminho(QStringLiteral("copia/maquina.ini")), QSettings::IniFormat);
    copia.clear();

    QWidget janela;
    if (ctb::ui::restorePlacement(janela, s, QStringLiteral("fmFuzz"))) {
        ctb::ui::savePlacement(janela, copia, QStringLiteral("fmFuzz"));
        QWidget outra;
        FUZZ_CHECK(ctb::ui::restorePlacement(outra, copia, QStringLiteral("fmFuzz")), "a saved placement is not found");
        FUZZ_CHECK(outra.geometry() == janela.geometry() && outra.isMaximized() == janela.isMaximized(),
                   "a placement saved and restored moves the window");
    }

    Grade grade;
    if (ctb::ui::restoreHeaderLayout(grade.cabecalho, s, QStringLiteral("grade"))) {
        ctb::ui::saveHeaderLayout(grade.cabecalho, copia, QStringLiteral("grade"));
        Grade outra;
        FUZZ_CHECK(ctb::ui::restoreHeaderLayout(outra.cabecalho, copia, QStringLiteral("grade")),
                   "a saved column layout does not fit its grid");
        FUZZ_CHECK(outra.estado() == grade.estado(),
                   "a column layout saved and restored differs: " + grade.estado() + " / " + outra.estado());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* v : {"CTB_DATABASE", "CTB_DB_USER", "CTB_DB_PASSWORD", "CTB_LOCK_TIMEOUT"})
        qunsetenv(v);
    static QApplication app(*argc, *argv);
    QDir().mkpath(ctb::fuzz::caminho(QStringLiteral("copia")));
    const QString senha = ctb::fuzz::caminho(QStringLiteral("senha"));
    ctb::fuzz::gravar(senha, "segredo\n");
    QFile::setPermissions(senha, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString arquivo = ctb::fuzz::caminho(QStringLiteral("ctb.ini"));
    ctb::fuzz::gravar(arquivo, ctb::fuzz::bytes(data, size));
    banco(arquivo);
    maquina(arquivo);
    return 0;
}
