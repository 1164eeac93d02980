/*
 * Turns the lines of a fixed-width text file into ledger entries, by a layout of columns and
 * widths the user types on the tab and can save to an ini file. Attaching the tab builds its
 * controls and hooks them to the window; activating the page loads the saved layout, and a run
 * reads the layout straight from the controls. Each line is read, checked against locked periods
 * and posted on its own, so a refused line is counted and the run goes on to the next. The counts
 * gathered on the way decide what is listed and told at the end.
 */
#include "uCtbRotinaMensalImportarTexto.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Form.h"
#include "Output.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uCancelamento.h"
#include "uBloqueio.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLancamento.h"
#include "uLeitorTextoFixo.h"
#include "uLinhasTXT.h"
#include "uMensagens.h"
#include "uRegistro.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

namespace ctb::monthly_routines {

namespace {

// The constructor gives the tab object this name and AbaTexto finds it by the same one, so both
// must keep using this constant.
const QString kNomeAba = QStringLiteral("abaImportarTexto");
// Locked dates named in the closing message.
constexpr int kDatasBloqueadasMostradas = 5;

// Makes a field for whole numbers: no decimals are shown, and `padrao` is the value it holds until
// a saved layout is loaded.
ui::CurrencyEdit* numero(const QString& nome, int padrao, QWidget* pai)
{
    auto* e = new ui::CurrencyEdit(nome, pai);
    e->setDecimals(0);
    e->setValue(Currency(padrao));
    e->setMaximumWidth(60);
    return e;
}

// The amount is held in units of 1/Currency::One, so the integer division brings back the typed
// number: a column of 12 is stored as 12 * One and gives 12. A fraction would be cut off, not
// rounded.
CampoFixo campo(const ui::CurrencyEdit* col, const ui::CurrencyEdit* tam)
{
    return {int(col->value().toScaled().units() / Currency::One), int(tam->value().toScaled().units() / Currency::One)};
}

int inteiro(const ui::CurrencyEdit* e) { return int(e->value().toScaled().units() / Currency::One); }

}  // namespace

// The window is the QObject parent: it destroys this object with itself, and the object is a
// direct child, which is where AbaTexto searches. The controls are children of the page tsGeral
// instead.
AbaImportarTexto::AbaImportarTexto(TfmCtbRotinaMensal& j) : QObject(&j)
{
    setObjectName(kNomeAba);
    QWidget* t = j.tsGeral;
    // Two fields a row, each half label, column, width and, beside an amount,
    // its implied decimals; Tab goes as one reads.
    constexpr int kMeia = 5;
    auto* grade = new QGridLayout;
    // The headings go over both halves: grid columns 1 and 2 for the left one, 6 and 7 for the
    // right one.
    for (int meia : {0, kMeia}) {
        grade->addWidget(new QLabel(QStringLiteral("Coluna"), t), 0, meia + 1);
        grade->addWidget(new QLabel(QStringLiteral("Tamanho"), t), 0, meia + 2);
    }
    // Both decimals fields must exist before the table below, which copies these two pointers by
    // value. The column and width fields are made inside the loop, so the table holds the
    // addresses of their members instead.
    EdCasasDebitos = numero(QStringLiteral("EdCasasDebitos"), 2, t);
    EdCasasCredito = numero(QStringLiteral("EdCasasCredito"), 2, t);
    const struct {
        const char* rotulo;
        const char *col, *tam;
        ui::CurrencyEdit **pCol, **pTam;
        ui::CurrencyEdit* casas;
    } campos[] = {
        {"Data", "edTxtDataCol", "edTxtDataTam", &edTxtDataCol, &edTxtDataTam, nullptr},
        {"Código da Conta", "edTxtContaCol", "edTxtContaTam", &edTxtContaCol, &edTxtContaTam, nullptr},
        {"Valor Débito", "edTxtDebCol", "edTxtDebTam", &edTxtDebCol, &edTxtDebTam, EdCasasDebitos},
        {"Valor Crédito", "edTxtCredCol", "edTxtCredTam", &edTxtCredCol, &edTxtCredTam, EdCasasCredito},
        {"Histórico", "edTxtHisCol", "edTxtHisTam", &edTxtHisCol, &edTxtHisTam, nullptr},
        {"Código Centro de Custo", "edTxtCCCol", "edTxtCCTam", &edTxtCCCol, &edTxtCCTam, nullptr},
        {"Documento", "edTxtDocCol", "edTxtDocTam", &edTxtDocCol, &edTxtDocTam, nullptr},
        {"Código Contra Partida", "edTxtContraCol", "edTxtContraTam", &edTxtContraCol, &edTxtContraTam, nullptr},
        {"Lote no Arquivo", "edTxtLoteCol", "edTxtLoteTam", &edTxtLoteCol, &edTxtLoteTam, nullptr},
        {"Codigo Histórico", "edTxtCodHistCol", "edTxtCodHistTam", &edTxtCodHistCol, &edTxtCodHistTam, nullptr},
    };
    QList<QWidget*> ordem;  // reading order
    int i = 0;
    for (const auto& c : campos) {
        // Two entries share a row: "Valor Débito" is entry 2 and goes to row 2, column 0; "Valor
        // Crédito" is entry 3 and goes to row 2, column 5. Row 0 holds the headings.
        const int linha = 1 + i / 2, coluna = (i % 2) * kMeia;
        grade->addWidget(new QLabel(QString::fromUtf8(c.rotulo), t), linha, coluna);
        *c.pCol = numero(QString::fromLatin1(c.col), 0, t);
        *c.pTam = numero(QString::fromLatin1(c.tam), 0, t);
        grade->addWidget(*c.pCol, linha, coluna + 1);
        grade->addWidget(*c.pTam, linha, coluna + 2);
        ordem << *c.pCol << *c.pTam;
        // Only the two amounts have decimals; the field comes right after its width in the tab
        // order too.
        if (c.casas) {
            grade->addWidget(new QLabel(QStringLiteral("Casa Dec."), t), linha, coluna + 3);
            grade->addWidget(c.casas, linha, coluna + 4);
            ordem << c.casas;
        }
        ++i;
    }
    // The halves use grid columns 0 to 9, so column 10 is an empty one that takes the spare width.
    grade->setColumnStretch(2 * kMeia, 1);  // the fields stay beside their labels
    auto* opcoes = new QHBoxLayout;
    auto rotulo = [&](const QString& texto, QWidget* w) {
        opcoes->addWidget(new QLabel(texto, t));
        opcoes->addWidget(w);
    };
    EdFormatoData = new ui::ComboBox(QStringLiteral("EdFormatoData"), ui::ComboStyle::DropDownList, t);
    EdFormatoData->addItems(FormatosData());
    EdFormatoData->setItemIndex(0);
    rotulo(QStringLiteral("Formato"), EdFormatoData);
    edTxtCodEmpProc = new ui::Edit(QStringLiteral("edTxtCodEmpProc"), t);
    edTxtCodEmpProc->setMaxLength(8);
    rotulo(QStringLiteral("Código da Empresa Processada"), edTxtCodEmpProc);
    opcoes->addStretch(1);
    CkLancamentoUmaLinha = new ui::CheckBox(
        QStringLiteral("CkLancamentoUmaLinha"),
        QStringLiteral("Partida (Débito) e Contra (Crédito) com o mesmo valor em apenas uma linha"), t);
    sbTxtSalvar = new ui::Button(QStringLiteral("sbTxtSalvar"), QStringLiteral("Salvar Layout"), t);
    auto* fim = new QHBoxLayout;
    fim->addWidget(CkLancamentoUmaLinha);
    fim->addStretch(1);
    fim->addWidget(sbTxtSalvar);
    // Above the result grid the tab already holds.
    auto* v = static_cast<QVBoxLayout*>(t->layout());
    v->insertLayout(0, grade);
    v->insertLayout(1, opcoes);
    v->insertLayout(2, fim);
    // Made after the window's buttons: Tab goes from the sub-tab's tabs through
    // the layout to the grid, and the lot's lookup after its field.
    QWidget::setTabOrder(j.edTxtLote, j.sbTxtLote);
    // The tab bar is an internal child of the tab widget, with no member to reach it, so it is
    // searched by type. It is the point from which the chain below starts.
    QWidget* anterior = j.pgcTipoArquivoTexto->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    ordem << EdFormatoData << edTxtCodEmpProc << CkLancamentoUmaLinha << sbTxtSalvar << j.dbgdTxtPesquisa;
    // Each call puts one control right after the previous one, so the chain holds only if the list
    // is walked in order.
    for (QWidget* w : ordem) {
        QWidget::setTabOrder(anterior, w);
        anterior = w;
    }
}

QList<ui::CurrencyEdit*> AbaImportarTexto::numeros() const
{
    return {edTxtDataCol,   edTxtDataTam,   edTxtContaCol,   edTxtContaTam,   edTxtDebCol,    edTxtDebTam,
            edTxtCredCol,   edTxtCredTam,   edTxtHisCol,     edTxtHisTam,     edTxtCCCol,     edTxtCCTam,
            edTxtDocCol,    edTxtDocTam,    edTxtContraCol,  edTxtContraTam,  edTxtLoteCol,   edTxtLoteTam,
            edTxtCodHistCol, edTxtCodHistTam, EdCasasDebitos, EdCasasCredito};
}

// Takes the values as they stand in the controls, so a run uses changes that were typed but not
// yet saved.
LayoutTexto AbaImportarTexto::layout() const
{
    LayoutTexto l;
    l.data = campo(edTxtDataCol, edTxtDataTam);
    l.conta = campo(edTxtContaCol, edTxtContaTam);
    l.debito = campo(edTxtDebCol, edTxtDebTam);
    l.credito = campo(edTxtCredCol, edTxtCredTam);
    l.historico = campo(edTxtHisCol, edTxtHisTam);
    l.centroCusto = campo(edTxtCCCol, edTxtCCTam);
    l.documento = campo(edTxtDocCol, edTxtDocTam);
    l.contraPartida = campo(edTxtContraCol, edTxtContraTam);
    l.lote = campo(edTxtLoteCol, edTxtLoteTam);
    l.historicoCodigo = campo(edTxtCodHistCol, edTxtCodHistTam);
    l.casasDebito = inteiro(EdCasasDebitos);
    l.casasCredito = inteiro(EdCasasCredito);
    l.formatoData = EdFormatoData->text();
    return l;
}

AbaImportarTexto& AbaTexto(TfmCtbRotinaMensal& j)
{
    // Made by LigarImportacaoTexto with the window, by this name.
    return *static_cast<AbaImportarTexto*>(j.findChild<QObject*>(kNomeAba, Qt::FindDirectChildrenOnly));
}

// The folder and the file name are joined as they are, so sCaminhoSistema has to end with a
// separator.
QString ArquivoLayoutTexto()
{
    return ug::dmGlobal->sCaminhoSistema + QStringLiteral("fmCtbRotinaMensal_tsCtbImportarTXT.ini");
}

void CarregarLayoutTexto(TfmCtbRotinaMensal& j)
{
    AbaImportarTexto& a = AbaTexto(j);
    const QString arquivo = ArquivoLayoutTexto();
    ug::CarregarLinhasTXTCurrencyEdit(arquivo, a.numeros());
    const QString formato = ug::RetornaLinhaArquivo(arquivo, 23);
    if (!formato.isEmpty())
        a.EdFormatoData->setItemIndex(FormatosData().indexOf(formato));
    // The company is not part of the saved layout: it is set to the active one at each load,
    // padded to three digits, so 7 becomes "007". A code typed by the user lasts until the next
    // load.
    a.edTxtCodEmpProc->setText(QStringLiteral("%1").arg(ug::dmGlobal->iEmpresaAtiva, 3, 10, QChar(u'0')));
}

void SalvarLayoutTexto(TfmCtbRotinaMensal& j)
{
    AbaImportarTexto& a = AbaTexto(j);
    QList<QWidget*> controles;
    // The numbers go first and the format last, the order in which CarregarLayoutTexto reads them
    // back. The company code and the one-line option are left out, so they are not saved.
    for (ui::CurrencyEdit* e : a.numeros())
        controles << e;
    controles << a.EdFormatoData;
    ug::SalvarLinhasTXTValores(ArquivoLayoutTexto(), controles);
}

namespace {

// What the run counts and remembers.
struct Apuracao {
    // Both count file lines, not entries: a line posted as a debit and credit pair adds one. A
    // line in a locked period counts in `erros` and in `bloqueadas`; a line without an account
    // counts in neither.
    int convertidos = 0, erros = 0;
    int primeira = 0, ultima = 0;  // sequences posted in row mode
    int bloqueadas = 0;
    QStringList datasBloqueadas;
};

// The standard history's description in front of the line's history.
QString HistoricoComPadrao(const LinhaTexto& l)
{
    // Zero or a negative number means the line names no standard history, so the table is not
    // asked.
    if (l.historicoCodigo <= 0)
        return l.historico;
    const QString descricao = ug::CarregaDado(QStringLiteral("HCDESCRICAO"), QStringLiteral("ACBC16HC"),
                                              QStringLiteral("where HCCODIGO = :h"),
                                              {{QStringLiteral("h"), l.historicoCodigo}})
                                  .trimmed();
    // A code without a description leaves the line's own text. Otherwise "PAGAMENTO" and "NF 12"
    // become "PAGAMENTO NF 12".
    return descricao.isEmpty() ? l.historico : descricao + u' ' + l.historico;
}

// Every leg is posted on its account: a line whose account or, in pair mode,
// contra-account is missing or below 1 is refused, whatever the checks switch says.
void ContaDaPerna(int conta, bool contrapartida)
{
    // A contra-account of 0 gets its own message, since it means the line has none; an account of
    // 0 and negative numbers fall to the general one below.
    if (conta == 0 && contrapartida)
        throw std::runtime_error("linha sem conta de contrapartida.");
    if (conta <= 0)
        throw std::runtime_error(QStringLiteral("conta %1 inválida.").arg(conta).toStdString());
}

void Postar(const LinhaTexto& l, int empresa, bool umaLinha, bool validar, Apuracao& a)
{
    // Refusals in this function are thrown, not returned: the caller runs it inside Documento and
    // turns the exception into the line's reason.
    const QString historico = HistoricoComPadrao(l);
    ContaDaPerna(l.conta, false);
    if (umaLinha) {
        ContaDaPerna(l.contraPartida, true);
        DadosPar p;
        p.contaDebito = l.conta;
        p.contaCredito = l.contraPartida;
        p.lote = l.lote;
        p.empresa = empresa;
        p.historicoDebito = p.historicoCredito = historico;
        p.data = l.data;
        p.valor = l.debito;
        // The amount in the credit column alone: the line's account is the credited
        // side, its own "P" row first. With no amount the pair routine writes nothing.
        if (l.debito.isZero() && !l.credito.isZero()) {
            // Account 10, contra-account 20, no debit and a credit of 50,00: the accounts were set
            // as debit 10, credit 20, and the swap makes them debit 20, credit 10, for 50,00. When
            // both columns hold an amount, the debit is the one posted.
            std::swap(p.contaDebito, p.contaCredito);
            p.valor = l.credito;
            p.creditoPrimeiro = true;
        }
        // Checked after the swap, so it refuses only a line with nothing in either column.
        if (p.valor.isZero())
            throw std::runtime_error("linha sem valor a débito nem a crédito.");
        p.validar = validar;
        p.origem = QStringLiteral("AT");
        // The pair routine writes nothing for an account outside the chart; the
        // line then failed, and is counted so, not as converted.
        if (validar && !p.valor.isZero())
            for (int conta : {p.contaDebito, p.contaCredito})
                if (!ContaNoPlano(conta, empresa))
                    throw std::runtime_error(
                        QStringLiteral("conta %1 não cadastrada no plano de contas.").arg(conta).toStdString());
        p.validar = false;  // checked above: the pair routine need not ask again
        LancamentoContabil(p);
        return;
    }
    // A row names its contra-account only when it has one; a negative one is no account.
    if (l.contraPartida != 0)
        ContaDaPerna(l.contraPartida, false);
    // In this mode the line becomes one row with its debit and credit as read, and the number of
    // the standard history goes along with the joined text.
    ug::DadosLancamento d;
    d.conta = l.conta;
    d.lote = l.lote;
    d.historico = historico;
    d.debito = l.debito;
    d.credito = l.credito;
    d.data = l.data;
    d.documento = l.documento;
    d.contraPartida = l.contraPartida;
    d.empresa = empresa;
    d.historicoCodigo = l.historicoCodigo;
    d.centroCusto = l.centroCusto;
    d.tipo = QStringLiteral("P");
    d.movimentoTipo = QStringLiteral("AT");
    const int sequencia = LancamentoComGrupoProprio(d);
    // Keeps the first sequence and moves the last one on: 501, 502 and 504 leave 501 and 504, the
    // bounds Listar uses when no lot was typed. Zero stands for nothing posted yet.
    if (a.primeira == 0)
        a.primeira = sequencia;
    a.ultima = sequencia;
}

// The entries of the typed lot, or those from the first to the last sequence
// posted, with both accounts' description, code and classification.
void Listar(TfmCtbRotinaMensal& j, std::optional<int> lote, const Apuracao& a)
{
    db::Query& q = j.quPesquisa;
    q.close();
    // The chart is joined by account and company together, since the same account number can exist
    // in more than one company. The left joins keep entries whose account or contra-account is not
    // found. A typed lot lists the whole lot, including entries that were there before this run.
    q.setSql(QStringLiteral(
                 "select L.*, Cta.PCDESCRICAO as CtaDescricao, Cta.PCCODIGO as CtaCodigo, Cta.PCORDENACAO as CtaOrdem, "
                 "CP.PCDESCRICAO as CPDescricao, CP.PCCODIGO as CPCodigo, CP.PCORDENACAO as CPOrdem "
                 "from ACBM19LC L "
                 "left join ACBC15PC Cta on Cta.PCCODIGO = L.PCCODIGO and Cta.PACODIGO = L.PACODIGO "
                 "left join ACBC15PC CP on CP.PCCODIGO = L.LCCONTRAPARTIDA and CP.PACODIGO = L.PACODIGO ") +
             (lote ? QStringLiteral("where L.LCLOTE = :lote") : QStringLiteral("where L.LCSEQUENCIA between :p and :u")) +
             QStringLiteral(" order by L.LCSEQUENCIA"));
    // Only the markers of the chosen condition are in the statement, so only their values are set.
    if (lote)
        q.setParam(QStringLiteral("lote"), *lote);
    else {
        q.setParam(QStringLiteral("p"), a.primeira);
        q.setParam(QStringLiteral("u"), a.ultima);
    }
    q.open();
    ug::SetaMascaraField(q);
    j.LimpaDbgrids();
    j.dbgdTxtPesquisa->setDataSource(&j.dsPesquisa);
}

}  // namespace

void ImportarCtbTexto(TfmCtbRotinaMensal& j, const QString& arquivo, const QString& loteTexto, bool validarContas)
{
    AbaImportarTexto& aba = AbaTexto(j);
    const LayoutTexto layout = aba.layout();
    const QString lote = loteTexto.trimmed();
    // A lot must come from somewhere: typed by the user, or read from the file, for which the
    // layout needs both a column and a width.
    if (lote.isEmpty() && (layout.lote.coluna == 0 || layout.lote.tamanho == 0))
        ug::MostraAviso(QStringLiteral("Lote inválido!"), true);
    QFile f(arquivo);
    // The first test turns away a folder or a missing path; the second, a file that exists but
    // cannot be opened.
    if (!QFileInfo(arquivo).isFile() || !f.open(QIODevice::ReadOnly))
        ug::MostraAviso(QStringLiteral("Arquivo não encontrado."), true);
    // The whole content is taken into memory, so the file is closed before the long part of the
    // run begins.
    const QStringList linhas = ug::LinhasDoArquivoTXT(f.readAll());
    f.close();

    // The processed company: a whole number naming a company that exists.
    const auto empresa = InteiroDoCampo(aba.edTxtCodEmpProc->text());
    // The first condition guards the `*empresa` in the second. An invalid company does not stop
    // here; each line is then refused with that reason and counted as an error.
    const bool empresaValida =
        empresa && ug::CarregaNumeroInteiro(QStringLiteral("count(*)"), QStringLiteral("AUGC01PA"),
                                            QStringLiteral("where PACODIGO = :e"), {{QStringLiteral("e"), *empresa}}) > 0;
    const bool umaLinha = aba.CkLancamentoUmaLinha->isChecked();
    // A line dated in a period locked for accounting is an error of its own; with
    // the setting's "T", also one locked for any other module.
    const QString modulo = ug::dmGlobal->BloqueioPeriodo() ? QString() : QStringLiteral("CB");
    const QString texto = QStringLiteral("Aguarde. Convertendo lançamentos contábeis.. ");
    Apuracao a;
    QStringList semConta;  // positions of the lines without an account
    QStringList recusadas;  // each refused line with its reason, told at the end
    {
        // The cursor and the progress live only in this block, so both are gone before the listing
        // and the closing messages.
        ui::WaitCursor ampulheta;
        ExecucaoDocumentos execucao(int(linhas.size()), texto);
        for (int posicao = 0; posicao < linhas.size(); ++posicao) {
            // A cancelled run returns at once, with no listing and no totals.
            if (execucao.Cancelada())
                return;
            QString falha;
            if (!empresaValida) {
                falha = QStringLiteral("Código da Empresa Processada inválido!");
            } else {
                const LeituraLinha lida = LerLinhaTexto(layout, linhas[posicao], posicao, lote);
                // Tested before the failure text, so a header or blank line is set aside for one
                // joint message instead of being counted as an error.
                if (lida.semConta()) {
                    semConta << QString::number(posicao);
                    continue;
                }
                falha = lida.falha;
                // The lock is looked up only for a line read without failure, because it depends
                // on the line's date.
                if (falha.isEmpty() && ug::PeriodoBloqueado(lida.linha.data, modulo, *empresa)) {
                    // Told once at the end, with the first dates.
                    ++a.bloqueadas;
                    const QString dia = ptbr::formatDate(lida.linha.data, QStringLiteral("dd/mm/yyyy"));
                    // Seven locked lines on two dates give a count of 7 and two dates. From the
                    // sixth different date on, lines are still counted but their dates are not
                    // named.
                    if (a.datasBloqueadas.size() < kDatasBloqueadasMostradas && !a.datasBloqueadas.contains(dia))
                        a.datasBloqueadas << dia;
                    ++a.erros;
                    // The `continue` skips the increment at the end of the loop, so the progress
                    // moves here.
                    ug::PreparaSplashForm(0, texto, QStringLiteral("Incrementar"));
                    continue;
                }
                if (falha.isEmpty()) {
                    try {
                        // Postar writes to a copy, taken over only once Documento has returned. If
                        // the posting of 502 fails at any point, the last sequence stays at 501
                        // and the listing is not stretched to an entry that failed.
                        Apuracao depois = a;
                        execucao.Documento([&] { Postar(lida.linha, *empresa, umaLinha, validarContas, depois); },
                                           texto);
                        a = depois;
                        ++a.convertidos;
                        continue;
                    } catch (const Abort&) {
                        // Handlers are tried in order; standing before the general one, this keeps
                        // a stop of the run from being recorded as one line's failure.
                        throw;  // the run stopped (a lock committed meanwhile)
                    } catch (const std::exception& e) {
                        // Comes before the failure is recorded: a lost connection concerns the
                        // whole run, not this line, and the message tells how many lines were
                        // converted up to then.
                        ug::PararSeConexaoPerdida(e, QStringLiteral("Lançamentos convertidos: %1 de %2 linhas.")
                                                         .arg(a.convertidos)
                                                         .arg(linhas.size()));
                        // One line of the list a line: a reason given on two lines is joined.
                        falha = QStringLiteral("Linha %1 do arquivo: %2")
                                    .arg(posicao)
                                    .arg(ug::TratarExcecao(e).replace(u'\r', u' ').replace(u'\n', u' '));
                    }
                }
            }
            ++a.erros;
            // With the SQL switch on, each refusal is shown as it happens and is not collected, so
            // the list at the end stays empty. The company failure is the one text made without a
            // line position, so it is added when collected.
            if (ug::dmGlobal->bDetectarErroSQL)
                ug::MostraAviso(falha, false);
            else
                recusadas << (empresaValida ? falha : QStringLiteral("Linha %1 do arquivo: %2").arg(posicao).arg(falha));
            ug::PreparaSplashForm(0, texto, QStringLiteral("Incrementar"));
        }
        // Header, blank or unmapped lines told once, not one box per line.
        if (semConta.size() == 1)
            ug::MostraAviso(QStringLiteral("Não foi encontrada conta na linha %1 do arquivo!").arg(semConta.front()),
                            false);
        else if (semConta.size() > 1)
            ug::MostraAviso(QStringLiteral("Não foi encontrada conta nas linhas %1 do arquivo!")
                                .arg(semConta.join(QStringLiteral(", "))),
                            false);
    }
    // Without a typed lot, even when the lots came from the file, the entries are found by the
    // range of sequences. The listing is opened first, so the grid is already filled when the
    // messages appear.
    Listar(j, lote.isEmpty() ? std::nullopt : InteiroDoCampo(lote), a);
    if (!recusadas.isEmpty())
        ug::MostraAvisoExtenso(QStringLiteral("Linhas do arquivo não importadas"),
                               QStringLiteral("Linhas do arquivo não importadas (%1):\n").arg(recusadas.size()) +
                                   recusadas.join(u'\n'),
                               false);
    if (a.bloqueadas > 0)
        ug::MostraAviso(QStringLiteral("%1 linha(s) em período bloqueado: %2").arg(a.bloqueadas).arg(a.datasBloqueadas.join(QStringLiteral(", "))),
                        false);
    // Told even when no line was converted; the two totals may add up to less than the lines of
    // the file, because lines without an account are in neither.
    ug::MostraAviso(QStringLiteral("Operação efetuada com sucesso!\rNº de lançamentos Convertidos: %1\r"
                                   "Nº de lançamentos com Erro: %2")
                        .arg(a.convertidos)
                        .arg(a.erros),
                    false);
}

void LigarImportacaoTexto(TfmCtbRotinaMensal& j)
{
    // Has to run before anything that calls AbaTexto, which relies on this object being there. No
    // pointer is kept, as the window owns it.
    auto* aba = new AbaImportarTexto(j);
    aba->sbTxtSalvar->OnClick = [&j] { SalvarLayoutTexto(j); };
    j.SalvarLayoutImportacaoTexto = [](TfmCtbRotinaMensal& janela) {
        // Closing goes on when the layout cannot be written; the user is told.
        try {
            SalvarLayoutTexto(janela);
        } catch (const std::exception& e) {
            ug::MostraAviso(QString::fromUtf8(e.what()), false);
        }
    };
    j.rotinasExecutar.ImportarCtbTexto = &ImportarCtbTexto;
    // The handler already set is copied before it is replaced, then called first on each page
    // change, so what it did for the other pages goes on working.
    auto anterior = j.pcRotinas->OnChange;
    j.pcRotinas->OnChange = [&j, anterior] {
        if (anterior)
            anterior();
        // Each return to the page reads the file again, so layout changes that were not saved are
        // replaced by the stored values.
        if (j.pcRotinas->activePage() == j.tsCtbImportarTXT)
            CarregarLayoutTexto(j);
    };
}

}  // namespace ctb::monthly_routines
