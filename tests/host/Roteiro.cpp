// A user at the keyboard of the real program, for the tests that signal it or
// take its server away: a plugin Qt loads into `ctb` when the environment names
// it (QT_QPA_GENERIC_PLUGINS=ctbroteiro:<script>, its folder in QT_PLUGIN_PATH).
// Each script walks the windows a step at a time and writes "pronto" on the
// standard output where the test takes over (most with a question or a prompt on
// the screen, left unanswered); a step that does not come about within a minute
// writes "falhou: " and the step.
//
// - "digitado": opens the histories window from the main window's list, saves
//   history 901 and types 902 without saving it; "pergunta": then also leaves a
//   tax assessment header typed with its closing question on the screen;
// - "lote", "lote_certeza": the month-end transfer into lot 900, on its first
//   question (the lot has entries) or, "Sim" to it, on the second; "transferencia":
//   "Sim" to both, and the run holds at its start until the signal cancels it;
// - "fluxo": the cash-flow posting of March into lot 50, on the question about a
//   cash account without its ledger account;
// - "saldos_exercicio": the accounting reports' balance update for April 2025
//   (the processing year is 2024), on its question about crossing the year;
// - "plano_fluxo": the chart's cash-flow account, "Sim" to the first question,
//   on "Deseja continuar?" (the account has one already);
// - "motivo": the ICMS assessment of March storing carried balances that differ
//   from the stored ones, "Sim" to updating them, on the prompt for the reason;
// - "gia": the GIA file of March, "Sim" to "GIA para Retificação?", on the
//   prompt for the due date;
// - "transferir": the transfer into lot 900 run to its end ("executando" once it
//   runs), then ("fechando"), once the file CTB_ROTEIRO_GATILHO exists, the main
//   window closed; "digitado_sem_servidor": history 902 typed, then, once the file
//   CTB_ROTEIRO_GATILHO exists (the test took the server away), the main window
//   closed. These two answer every box the program shows on its own, writing
//   "caixa: " and its text: the test reads what the program said.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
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

void escrever(const QByteArray& linha)
{
    std::printf("%s\n", linha.constData());
    std::fflush(stdout);
}

// The box on the screen, if one is.
QMessageBox* caixa() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

struct Passo {
    const char* nome;
    std::function<void()> fazer;
    std::function<bool()> feito;
};

const auto sempre = [] { return true; };

// Clicked from the event loop, so that a modal box it opens does not hold the script.
void clicar(QAbstractButton* b)
{
    if (b)
        QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
}

Passo clique(const char* j, const char* botao, std::function<bool()> feito = sempre)
{
    return {botao, [=] { clicar(controle<QAbstractButton>(j, botao)); }, std::move(feito)};
}

// Typed as a user types; `sair`: then Tab, so the field takes it.
Passo digitacao(const char* j, const char* nome, const char* texto, bool sair = true)
{
    return {nome,
            [=] {
                QWidget* w = controle(j, nome);
                if (!w)
                    return;
                w->setFocus();
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    e->selectAll();
                for (const char* c = texto; *c; ++c)
                    QTest::keyClick(w, *c);
                if (sair)
                    QTest::keyClick(w, Qt::Key_Tab);
            },
            [=] { return controle(j, nome) != nullptr; }};
}

// A control set as the user would leave it: a box ticked, an item chosen, a number, a page.
Passo marcacao(const char* j, const char* nome)
{
    return {nome,
            [=] {
                if (auto* c = controle<QCheckBox>(j, nome); c && !c->isChecked())
                    c->click();
            },
            [=] {
                auto* c = controle<QCheckBox>(j, nome);
                return c && c->isChecked();
            }};
}

Passo escolha(const char* j, const char* nome, int item)
{
    return {nome,
            [=] {
                if (auto* c = controle<QComboBox>(j, nome))
                    c->setCurrentIndex(item);
            },
            [=] {
                auto* c = controle<QComboBox>(j, nome);
                return c && c->currentIndex() == item;
            }};
}

Passo numero(const char* j, const char* nome, int valor)
{
    return {nome,
            [=] {
                if (auto* c = controle<QSpinBox>(j, nome))
                    c->setValue(valor);
            },
            [=] {
                auto* c = controle<QSpinBox>(j, nome);
                return c && c->value() == valor;
            }};
}

Passo pagina(const char* j, const char* abas, const char* nome)
{
    return {nome,
            [=] {
                auto* t = controle<QTabWidget>(j, abas);
                if (QWidget* p = t ? t->findChild<QWidget*>(QLatin1String(nome)) : nullptr)
                    t->setCurrentWidget(p);
            },
            [=] {
                auto* t = controle<QTabWidget>(j, abas);
                return t && t->currentWidget() && t->currentWidget()->objectName() == QLatin1String(nome);
            }};
}

// A node of a tree by its path from the root ("Apuração > GIA").
Passo no(const char* j, const char* arvore, const char* caminho)
{
    return {caminho,
            [=] {
                auto* t = controle<QTreeWidget>(j, arvore);
                QTreeWidgetItem* n = t ? t->topLevelItem(0) : nullptr;
                for (const QString& parte : QString::fromUtf8(caminho).split(QStringLiteral(" > "))) {
                    QTreeWidgetItem* filho = nullptr;
                    for (int i = 0; n && i < n->childCount() && !filho; ++i)
                        if (n->child(i)->text(0) == parte)
                            filho = n->child(i);
                    n = filho;
                }
                if (n)
                    t->setCurrentItem(n);
            },
            [=] {
                auto* t = controle<QTreeWidget>(j, arvore);
                return t && t->currentItem() && t->currentItem()->text(0) == QString::fromUtf8(caminho).section(" > ", -1);
            }};
}

// A window of the main window's list, by Enter on its row.
Passo abertura(const char* naLista, const char* j)
{
    return {naLista,
            [=] {
                auto* lista = controle<QListWidget>("fmPrincipal", "lbJanelas");
                if (!lista)
                    return;
                for (int i = 0; i < lista->count(); ++i)
                    if (lista->item(i)->text().startsWith(QLatin1String(naLista) + u' '))
                        lista->setCurrentRow(i);
                lista->setFocus();
                QTest::keyClick(lista, Qt::Key_Return);
            },
            [=] { return janela(j) != nullptr; }};
}

// The box asking `texto` on the screen.
Passo pergunta(const char* texto)
{
    return {texto, [] {}, [=] {
                QMessageBox* c = caixa();
                return c && c->text().contains(QString::fromUtf8(texto));
            }};
}

// The box on the screen answered with `resposta`; done once that box is gone.
Passo resposta(const char* resposta)
{
    auto respondida = std::make_shared<QPointer<QMessageBox>>();
    return {resposta,
            [=] {
                *respondida = caixa();
                if (*respondida)
                    for (QAbstractButton* b : (*respondida)->buttons())
                        if (b->text() == QString::fromUtf8(resposta))
                            clicar(b);
            },
            [=] { return respondida->isNull() || caixa() != respondida->data(); }};
}

// A prompt of ours (a modal window by name) or an input box whose label holds `texto`.
Passo prompt(const char* nomeOuTexto)
{
    return {nomeOuTexto, [] {}, [=] {
                QWidget* m = QApplication::activeModalWidget();
                if (!m)
                    return false;
                if (auto* d = qobject_cast<QInputDialog*>(m))
                    return d->labelText().contains(QString::fromUtf8(nomeOuTexto));
                return m->objectName() == QLatin1String(nomeOuTexto);
            }};
}

// A run that offers "&Cancelar" held as its progress window shows, before its
// first document: "pronto", and it goes on only once the signal has cancelled it
// (a minute at most).
class ExecucaoSegura : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || o->objectName() != QLatin1String("SplashForm") || m_segurou)
            return false;
        auto* cancelar = static_cast<QWidget*>(o)->findChild<QAbstractButton*>(QStringLiteral("bbCancelar"));
        if (!cancelar || cancelar->isHidden())
            return false;
        m_segurou = true;
        escrever("pronto");
        QElapsedTimer t;
        t.start();
        while (cancelar->isEnabled() && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return false;
    }

private:
    bool m_segurou = false;
};

Passo fala(const char* linha)
{
    return {linha, [=] { escrever(linha); }, sempre};
}

// The file CTB_ROTEIRO_GATILHO there: the test has done its part (taken the server away).
Passo gatilho()
{
    return {"gatilho", [] {}, [] { return QFile::exists(qEnvironmentVariable("CTB_ROTEIRO_GATILHO")); }};
}

// The main window closed, as its title bar does: the program ends once it goes.
Passo fim()
{
    return {"fechar", [] {
                if (QWidget* p = janela("fmPrincipal"))
                    QTimer::singleShot(0, p, [p] { p->close(); });
            },
            sempre};
}

using Roteiro = std::vector<Passo>;

Roteiro historicos()
{
    return {
        abertura("fmCtbHistorico", "fmCtbHistorico"),
        clique("fmCtbHistorico", "bbNovo", [] { return controle("fmCtbHistorico", "dbedCodigo")->isEnabled(); }),
        digitacao("fmCtbHistorico", "dbedCodigo", "901"),
        digitacao("fmCtbHistorico", "dbmeDescricao", "Salvo antes do sinal"),
        clique("fmCtbHistorico", "bbSalvar", [] { return !controle("fmCtbHistorico", "dbedCodigo")->isEnabled(); }),
        clique("fmCtbHistorico", "bbNovo", [] { return controle("fmCtbHistorico", "dbedCodigo")->isEnabled(); }),
        digitacao("fmCtbHistorico", "dbedCodigo", "902"),
        // The last text stays in its control, as it is while a user types.
        digitacao("fmCtbHistorico", "dbmeDescricao", "Digitado sem salvar", false),
    };
}

Roteiro operator+(Roteiro a, const Roteiro& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Roteiro transferencia = {
    abertura("fmCtbRotinaMensal", "fmCtbRotinaMensal"),
    digitacao("fmCtbRotinaMensal", "edTraLote", "900"),
    clique("fmCtbRotinaMensal", "bbExecutar"),
};

std::map<QString, Roteiro> roteiros()
{
    const Roteiro lote = transferencia + Roteiro{pergunta("Lote já possui lançamentos digitados!")};
    const Roteiro certeza =
        lote + Roteiro{resposta("Sim"), pergunta("Tem certeza de que deseja excluir lançamentos do lote 900 ?")};
    const char* livros = "fmLFRelatorios64";
    return {
        {"digitado", historicos()},
        {"pergunta", historicos() + Roteiro{
                                        clique("fmPrincipal", "btApuracaoImpostos",
                                               [] { return janela("fmApuracaoImpostos") != nullptr; }),
                                        clique("fmApuracaoImpostos", "btNovo",
                                               [] { return controle("fmApuracaoImpostos", "edFilial")->isEnabled(); }),
                                        digitacao("fmApuracaoImpostos", "edFilial", "91"),
                                        clique("fmApuracaoImpostos", "btSair"),
                                        pergunta("Deseja salvar"),
                                    }},
        {"lote", lote},
        {"lote_certeza", certeza},
        {"transferencia", certeza + Roteiro{resposta("Sim")}},
        {"fluxo",
         {
             abertura("fmCtbRotinaMensal", "fmCtbRotinaMensal"),
             pagina("fmCtbRotinaMensal", "pcRotinas", "tsImportacaoFluxo"),
             digitacao("fmCtbRotinaMensal", "mdImDataIni", "010324"),
             digitacao("fmCtbRotinaMensal", "mdImDataFim", "310324"),
             digitacao("fmCtbRotinaMensal", "edImpLocalDest", "50"),
             marcacao("fmCtbRotinaMensal", "ckSemCP"),
             clique("fmCtbRotinaMensal", "bbExecutar"),
             pergunta("não possui conta contábil (Contra-Partida) vinculada"),
         }},
        {"saldos_exercicio",
         {
             abertura("fmCtbRelatoriosNovo", "fmCTBRelatoriosNovos"),
             escolha("fmCTBRelatoriosNovos", "cbTipoRelatorio", 0),
             escolha("fmCTBRelatoriosNovos", "cbMes", 3),
             numero("fmCTBRelatoriosNovos", "rxspExercicio", 2025),
             marcacao("fmCTBRelatoriosNovos", "ckAtualizaSaldos"),
             marcacao("fmCTBRelatoriosNovos", "ckDataProc"),
             clique("fmCTBRelatoriosNovos", "btPesquisar"),
             pergunta("Deseja Realmente Atualizar os Saldos das Contas?"),
             resposta("Sim"),
             pergunta("pode distorcer saldo entre exercícios"),
         }},
        {"plano_fluxo",
         {
             abertura("fmCtbPlanoContas", "fmCtbPlanoContas"),
             clique("fmCtbPlanoContas", "sbProx"),  // the first account
             clique("fmCtbPlanoContas", "bbCaixa"),
             pergunta("criar uma conta no fluxo de caixa"),
             resposta("Sim"),
             pergunta("Conta contábil já cadastrada no fluxo de caixa. Deseja continuar?"),
         }},
        {"motivo",
         {
             abertura("fmLFRelatorios64", livros),
             no(livros, "tvRelatorios", "Apuração > ICMS"),
             digitacao(livros, "deDataDe", "010324"),
             digitacao(livros, "deDataAte", "310324"),
             digitacao(livros, "edFilial", "01"),
             marcacao(livros, "ckGravarSaldosTranspSPED"),
             clique(livros, "btPesquisar"),
             pergunta("Atualiza Valores?"),
             resposta("Sim"),
             prompt("Informe o Motivo da Alteração de Valores do ICMS:"),
         }},
        {"gia",
         {
             abertura("fmLFRelatorios64", livros),
             no(livros, "tvRelatorios", "Apuração > GIA"),
             digitacao(livros, "deDataDe", "010324"),
             digitacao(livros, "deDataAte", "310324"),
             clique(livros, "btPesquisar", [] { return controle("fmLFRelatorios64", "dbgdFISRelatorios")->isVisible(); }),
             clique(livros, "btExportar"),
             pergunta("GIA para Retificação?"),
             resposta("Sim"),
             prompt("fmSelecionaData"),
         }},
        {"transferir",
         transferencia + Roteiro{fala("executando"),
                                 {"fim da execução", [] {},
                                  [] {
                                      auto* b = controle<QAbstractButton>("fmCtbRotinaMensal", "bbExecutar");
                                      return !QApplication::activeModalWidget() && b && b->isEnabled();
                                  }},
                                 fala("fechando"), gatilho(), fim()}},
        {"digitado_sem_servidor", historicos() + Roteiro{fala("digitado"), gatilho(), fim()}},
    };
}

class Usuario : public QObject {
public:
    explicit Usuario(const QString& script)
        : m_passos(Roteiro{{"janela principal", [] {},
                            [] { return controle<QListWidget>("fmPrincipal", "lbJanelas") != nullptr; }}}
                   + roteiros()[script]),
          m_responde(script == u"transferir" || script == u"digitado_sem_servidor"),
          m_falaSozinho(m_responde || script == u"transferencia")
    {
        if (m_passos.size() == 1)
            escrever("falhou: roteiro desconhecido " + script.toUtf8());
        if (script == u"transferencia") {
            auto* segura = new ExecucaoSegura;
            segura->setParent(this);
            QCoreApplication::instance()->installEventFilter(segura);
        }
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
        if (m_ocupado)
            return;
        // Up to the program's end: the boxes its close shows too.
        if (m_responde && responderSozinho())
            return;
        if (m_feito)
            return;
        if (m_passo == m_passos.size()) {
            terminar(timer, m_falaSozinho ? QByteArray() : QByteArray("pronto"));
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
            // What stands in the way, for the test's message.
            QWidget* m = QApplication::activeModalWidget();
            QMessageBox* c = caixa();
            terminar(timer, QByteArray("falhou: ") + p.nome
                                + (c ? " (na tela: " + c->text().toUtf8() + ')'
                                   : m ? " (na tela: " + m->objectName().toUtf8() + ')'
                                       : QByteArray()));
        }
    }
    // A box the program shows on its own: its text written, its first button pressed.
    bool responderSozinho()
    {
        QMessageBox* c = caixa();
        if (!c || c == m_respondida)
            return c != nullptr;
        m_respondida = c;
        escrever("caixa: " + c->text().replace(u'\n', QStringLiteral(" | ")).toUtf8());
        const QList<QAbstractButton*> botoes = c->buttons();
        clicar(c->defaultButton() ? c->defaultButton() : botoes.value(0));
        return true;
    }
    void terminar(QTimer* timer, const QByteArray& linha)
    {
        m_feito = true;
        if (!m_responde)
            timer->stop();
        if (!linha.isEmpty())
            escrever(linha);
    }

    std::vector<Passo> m_passos;
    const bool m_responde, m_falaSozinho;  // answers boxes by itself; says its own lines
    std::size_t m_passo = 0;
    bool m_iniciado = false, m_feito = false, m_ocupado = false;
    QPointer<QMessageBox> m_respondida;
    QElapsedTimer m_relogio;
};

class RoteiroPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "Roteiro.json")
public:
    QObject* create(const QString& key, const QString& parametros) override
    {
        return key.compare(QLatin1String("ctbroteiro"), Qt::CaseInsensitive) == 0 ? new Usuario(parametros) : nullptr;
    }
};

}  // namespace

#include "Roteiro.moc"
