// A user at the keyboard of the real program, for the tests that signal it: a
// plugin Qt loads into `ctb` when the environment names it
// (QT_QPA_GENERIC_PLUGINS=ctbroteiro:<script>, its folder in QT_PLUGIN_PATH).
// It opens the histories window from the main window's list, saves history 901,
// types 902 without saving it and, for the script "pergunta", also leaves a tax
// assessment header typed with its closing question on the screen. Then it writes
// "pronto" on the standard output; a step that does not come about within a
// minute writes "falhou: " and the step.
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QWidget* janela(const char* nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible())
            return w;
    return nullptr;
}

template <class T = QWidget>
T* controle(const char* janelaNome, const char* nome)
{
    QWidget* j = janela(janelaNome);
    return j ? j->findChild<T*>(QLatin1String(nome)) : nullptr;
}

// Clicked from the event loop, so that a modal box it opens does not hold the script.
void clicar(const char* janelaNome, const char* botao)
{
    if (auto* b = controle<QPushButton>(janelaNome, botao))
        QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
}

// Typed as a user types; `sair`: then Tab, so the field takes it.
void digitar(const char* janelaNome, const char* nome, const char* texto, bool sair = true)
{
    QWidget* w = controle(janelaNome, nome);
    if (!w)
        return;
    w->setFocus();
    for (const char* c = texto; *c; ++c)
        QTest::keyClick(w, *c);
    if (sair)
        QTest::keyClick(w, Qt::Key_Tab);
}

bool habilitado(const char* janelaNome, const char* nome)
{
    QWidget* w = controle(janelaNome, nome);
    return w && w->isEnabled();
}

struct Passo {
    const char* nome;
    std::function<void()> fazer;
    std::function<bool()> feito;
};

class Roteiro : public QObject {
public:
    explicit Roteiro(const QString& script)
    {
        const auto sempre = [] { return true; };
        m_passos = {
            {"janela principal", [] {}, [] { return controle<QListWidget>("fmPrincipal", "lbJanelas") != nullptr; }},
            {"abrir históricos",
             [] {
                 auto* lista = controle<QListWidget>("fmPrincipal", "lbJanelas");
                 for (int i = 0; i < lista->count(); ++i)
                     if (lista->item(i)->text().startsWith(QLatin1String("fmCtbHistorico ")))
                         lista->setCurrentRow(i);
                 QTest::keyClick(lista, Qt::Key_Return);
             },
             [] { return janela("fmCtbHistorico") != nullptr; }},
            {"novo 901", [] { clicar("fmCtbHistorico", "bbNovo"); },
             [] { return habilitado("fmCtbHistorico", "dbedCodigo"); }},
            {"digitar 901",
             [] {
                 digitar("fmCtbHistorico", "dbedCodigo", "901");
                 digitar("fmCtbHistorico", "dbmeDescricao", "Salvo antes do sinal");
             },
             sempre},
            {"salvar 901", [] { clicar("fmCtbHistorico", "bbSalvar"); },
             [] { return !habilitado("fmCtbHistorico", "dbedCodigo"); }},
            {"novo 902", [] { clicar("fmCtbHistorico", "bbNovo"); },
             [] { return habilitado("fmCtbHistorico", "dbedCodigo"); }},
            // The last text stays in its control, as it is while a user types.
            {"digitar 902",
             [] {
                 digitar("fmCtbHistorico", "dbedCodigo", "902");
                 digitar("fmCtbHistorico", "dbmeDescricao", "Digitado sem salvar", false);
             },
             sempre},
        };
        if (script == u"pergunta")
            m_passos.insert(m_passos.end(), {
                {"abrir apuração", [] { clicar("fmPrincipal", "btApuracaoImpostos"); },
                 [] { return janela("fmApuracaoImpostos") != nullptr; }},
                {"novo cabeçalho", [] { clicar("fmApuracaoImpostos", "btNovo"); },
                 [] { return habilitado("fmApuracaoImpostos", "edFilial"); }},
                {"digitar filial", [] { digitar("fmApuracaoImpostos", "edFilial", "91"); }, sempre},
                {"sair", [] { clicar("fmApuracaoImpostos", "btSair"); },
                 [] {
                     auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     return caixa && caixa->text().contains(QLatin1String("Deseja salvar"));
                 }},
            });
        m_relogio.start();
        auto* timer = new QTimer(this);
        QObject::connect(timer, &QTimer::timeout, this, [this, timer] { andar(timer); });
        timer->start(50);
    }

private:
    // One thing a tick: a step's action, then its check on the ticks after, so a
    // click queued by the action has run before it is checked.
    void andar(QTimer* timer)
    {
        if (m_feito || m_ocupado)
            return;
        if (m_passo == m_passos.size()) {
            terminar(timer, "pronto");
            return;
        }
        Passo& p = m_passos[m_passo];
        if (!m_iniciado) {
            m_iniciado = true;
            m_ocupado = true;  // a box the action opens runs this timer inside it
            p.fazer();
            m_ocupado = false;
            return;
        }
        if (p.feito()) {
            ++m_passo;
            m_iniciado = false;
            m_relogio.restart();
        } else if (m_relogio.elapsed() > 60000) {
            terminar(timer, QByteArray("falhou: ") + p.nome);
        }
    }
    void terminar(QTimer* timer, const QByteArray& linha)
    {
        m_feito = true;
        timer->stop();
        std::printf("%s\n", linha.constData());
        std::fflush(stdout);
    }

    std::vector<Passo> m_passos;
    std::size_t m_passo = 0;
    bool m_iniciado = false, m_feito = false, m_ocupado = false;
    QElapsedTimer m_relogio;
};

class RoteiroPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "Roteiro.json")
public:
    QObject* create(const QString& key, const QString& parametros) override
    {
        return key.compare(QLatin1String("ctbroteiro"), Qt::CaseInsensitive) == 0 ? new Roteiro(parametros)
                                                                                  : nullptr;
    }
};

}  // namespace

#include "Roteiro.moc"
