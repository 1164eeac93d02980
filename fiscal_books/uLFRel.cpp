/*
 * Gathers the filters of the fiscal book reports, shows the matching book lines in a grid and
 * hands them to an outside report program as text files. A search builds one parameterised select
 * and opens it as the quick view. Generating a report writes that open view, followed by a block
 * of parameters, then the tax register, runs the program and shows or prints its listing.
 * Generating does not search by itself: with no view open, the movement file holds the parameters
 * alone. The report's index in the combo steers the query, the counts and the files alike.
 */
#include "uLFRel.h"

#include "Abort.h"
#include "Controls.h"
#include "DbGrid.h"
#include "Messages.h"
#include "Output.h"
#include "Udatamod.h"
#include "uCamposJanela.h"
#include "ProgressWindow.h"
#include "PtBr.h"
#include "Statement.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uGeraTexto.h"
#include "uJanela.h"
#include "uLFContaNosTotais.h"
#include "uLFRelSintegra.h"
#include "uMensagens.h"
#include "uMovItem.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uProgramaRelatorio.h"
#include "uTextos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <stdexcept>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFRelatorios> fmLFRelatorios;

ui::Form* InstanciaLFRelatorios() { return ui::formInstance(fmLFRelatorios); }

// The position in this list is the report's number: the combo index is compared with
// kRelatorioSintegra, tested for 0 and 1 when a report is chosen, and written to the parameter
// block. "Apuração de ICMS", third in the list, goes out as "02". Inserting or moving an entry
// renumbers those after it, so the order has to stay in step with the constant and with the
// outside program.
const QStringList& RelatoriosLivrosFiscais()
{
    static const QStringList lista = {
        QStringLiteral("Livro de Saída"),
        QStringLiteral("Livro de Entrada"),
        QStringLiteral("Apuração de ICMS"),
        QStringLiteral("Apuração de IPI"),
        QStringLiteral("Apuração de IPI anual"),
        QStringLiteral("Impostos por Natureza"),
        QStringLiteral("Por Emitente"),
        QStringLiteral("Por Série"),
        QStringLiteral("Por Código Contábil"),
        QStringLiteral("Apuração ICMS Detalhado"),
        QStringLiteral("Apuração IPI Detalhado"),
        QStringLiteral("IPI por Estado (Totalizador para KVT)"),
        QStringLiteral("ICMS por Estado (Totalizador para KVT)"),
        QStringLiteral("Por Cidade"),
        QStringLiteral("Sintegra (Gerar Arquivo SAFTD101.txt)"),
        QStringLiteral("Impostos"),
        QStringLiteral("ISSQN"),
        QStringLiteral("DARF"),
        QStringLiteral("Exportar Para Arquivo Texto"),
        QStringLiteral("Gera Arquivo DNF"),
        QStringLiteral("Gera Arquivo Fornecedores 68/95"),
        QStringLiteral("Gera Arquivo Estoque 68/95"),
        QStringLiteral("Gera Arquivo Contas Receber 68/95"),
        QStringLiteral("Gera Arquivo Contas Pagar 68/95"),
        QStringLiteral("Gera Arquivo Contas Contábeis 68/95"),
        QStringLiteral("Gera Arquivo Movimento Contábil 68/95"),
        QStringLiteral("Totalizador Por Data"),
        QStringLiteral("Gerar Arquivo DCTF"),
        QStringLiteral("Conciliação"),
        QStringLiteral("Por Espécie"),
        QStringLiteral("Livro EPP - Impressão Rápida"),
    };
    return lista;
}

// The numbers are column positions in the select built from kColunas, counted from 1: 8 is
// CODIGO_FISCAL, 10 DATA_DOC_FIS, 11 DATA_MOV_ENT, 12 EMITENTE, 17 NUMERO_DOCUMENTO and 22 SERIE.
// "order by 11, 10, 22, 17" thus sorts by movement date, document date, series and number.
// Positions also work over the union with the cancelled invoices, where a qualified name such as
// Mov.SERIE would not.
const std::vector<OrdemRelatorioLF>& OrdensRelatorioLF()
{
    static const std::vector<OrdemRelatorioLF> lista = {
        {"Data Movimento", "order by 11, 10, 22, 17 "},
        {"Documento", "order by 17 "},
        {"Emitente", "order by 12 "},
        {"Código Fiscal", "order by 8, 17  "},
        {"Série", "order by 22 "},
        {"Data Documento", "order by 10 , 11 "},
        {"Data Movimento, Emitente", "order by 11, 12   "},
    };
    return lista;
}

QString ClausulaOrdem(int ordem, int relatorio)
{
    const auto& lista = OrdensRelatorioLF();
    // No order chosen (-1) or an index past the list gives an empty clause, leaving the row order
    // to the database.
    if (ordem < 0 || ordem >= int(lista.size()))
        return {};
    QString c = QString::fromLatin1(lista[size_t(ordem)].clausula);
    // The SINTEGRA file wants a document's lines together by CFOP.
    if (relatorio == kRelatorioSintegra && ordem != 3)
        c += QStringLiteral(", 8");
    return c;
}

namespace {

const QString CfopAleatorioInvalido = QStringLiteral("Lista de códigos fiscais inválida.");
const QString ErroRelatorio =
    QStringLiteral("Não foi possível finalizar o relatório, verifique os parâmetros e tente novamente. Erro :");

// What a column of the book line carries: an amount is read as the registers
// print it, to the cent; the cancel flag says "S" for every line that counts in
// no total (a denied document's too), so the outside program adds none of them.
enum class Leitura { Campo, Valor, Cancelado };

// A column of the quick view: its expression over the book line and its joins,
// and what a cancelled electronic invoice gives in its place ("" text, "0"
// number, "D" the cancellation date, else the expression given).
struct Coluna {
    const char* livro;
    const char* cancelada;
    Leitura leitura = Leitura::Campo;
};

// The order of the entries is part of the contract: the order clauses count positions up to 22, so
// a new column belongs at the end. Both selects walk this same table, which keeps the two halves
// of the union equal in number and order of columns. Aliases keep apart names that occur in more
// than one table, such as ESTADO of the line and ESTADOCLIENTE of the client. Entries read as
// Valor or Cancelado must be plain columns without an alias, since their text is placed inside a
// larger expression.
const Coluna kColunas[] = {
    {"Mov.A_NF", "ne.MEDOCUMENTO"},
    {"Mov.ALIQ_ICMS", "0"},
    {"Mov.ALIQ_IPI", "0"},
    {"Mov.BASE_CALCULO", "0", Leitura::Valor},
    {"Mov.BASE_CALCULO_IPI", "0", Leitura::Valor},
    {"Mov.CODIGO", "0"},
    {"'0000' as CODIGO_CONTABIL", "'0000'"},
    {"Mov.CODIGO_FISCAL", ""},
    {"Mov.CODIGO_MSG", ""},
    {"Mov.DATA_DOC_FIS", "D"},
    {"Mov.DATA_MOV_ENT", "D"},
    {"Mov.EMITENTE", "ne.CLCODIGO"},
    {"Mov.ESPECIE", ""},
    {"Mov.ESTADO", ""},
    {"Mov.FILIAL", "ne.MEFILIAL"},
    {"Mov.ISENTO_IPI", "0", Leitura::Valor},
    {"Mov.NUMERO_DOCUMENTO", "ne.MEDOCUMENTO"},
    {"Mov.OPERACAO", "ne.OFCODIGO"},
    {"Mov.OUTRAS_IPI", "0", Leitura::Valor},
    {"Mov.RBASE_SUBSTITUICAO", "0", Leitura::Valor},
    {"Mov.RICMS_SUBSTITUICAO", "0", Leitura::Valor},
    {"Mov.SERIE", "ne.MESERIE"},
    {"Mov.TIPO_MOVIMENTO_ESC", ""},
    {"Mov.VALOR_CONTABIL", "0", Leitura::Valor},
    {"Mov.VALOR_IPI", "0", Leitura::Valor},
    {"Mov.VL_ICMS", "0", Leitura::Valor},
    {"Mov.VL_ISENTO", "0", Leitura::Valor},
    {"Mov.VL_OUTRAS", "0", Leitura::Valor},
    {"Mov.AUX1 as IDENTIFICADOR", ""},
    {"Mov.SAUX3 as OBSERVACAO", ""},
    {"Mov.SAUX3", ""},
    {"Mov.FMHISTORICOISS", ""},
    {"Mov.OFCODIGOITEM", ""},
    {"Mov.FMHISTORICO", ""},
    {"Mov.FMOBSERVACAO", ""},
    {"Mov.FMNFEDOCUMENTO", ""},
    {"Mov.FMNFESERIE", ""},
    {"Mov.FMCANCELADO", "", Leitura::Cancelado},
    {"Mov.FMMODELO as MODELO", "'55'"},
    {"substring(Nat.DESCRICAO from 1 for 32) as DESCRICAO", ""},
    {"Nat.ENQUADRAMENTO_IPI", ""},
    {"Nat.ICMS", "0"},
    {"Nat.IPI", "0"},
    {"Nat.OUTRA_SOMAS_ICMS", ""},
    {"substring(Nat.DESCRICAO from 1 for 35) as DESCRICAONATUREZA", ""},
    {"substring(Op.DESC_OP_NF from 1 for 35) as DESC_OP_NF", ""},
    {"Op.COD_NATUREZA", "ne.OFCODIGO"},
    {"Op.TIPO_OP", ""},
    {"Op.CTA_CONTABIL as CONTACONTABILOPERACAO", "0"},
    {"Op.ASSUME_ICMS_SN", ""},
    {"Op.PERC_CALC", "0"},
    {"Op.OFISSQN", "0"},
    {"Op.OFCALCISSQN", ""},
    {"Op.OFGIAID", ""},
    {"Op.OFCODIGOANEXONACIONAL", ""},
    {"Op.OFICMSDIFERENCIAL", "0"},
    {"OpIt.OFISSQN as ISSQNITEM", "0"},
    {"OpIt.OFCALCISSQN as CALCISSQNITEM", ""},
    {"Cli.NOME", ""},
    {"Cli.CIDADE", ""},
    {"Cli.ESTADO as ESTADOCLIENTE", ""},
    {"Cli.CONTA_CONTABIL", ""},
    {"substring(Cli.CLIE from 1 for 12) as INSCRICAO_ESTADUAL", ""},
    {"Cli.TIPO_CLIENTE", ""},
    {"Cli.TIPO_PAGAMENTO", ""},
    {"Cli.PESSOA_FISICAOUJURIDICA", ""},
    {"Cli.CGC_CNPJ", ""},
    {"Cli.CEP as CEPCLIENTE", ""},
    {"Cli.ENDERECO as CLIENDERECO", ""},
    {"Cli.CLIE", ""},
    {"Forn.FCIDADE", ""},
    {"Forn.FCNPJ_CIC", ""},
    {"Forn.FCTACTB", ""},
    {"Forn.FIE", ""},
    {"Forn.FJUR_FIS", ""},
    {"Forn.FNOME", ""},
    {"Forn.FSTATUS", ""},
    {"Forn.FTIPO", ""},
    {"Forn.FUF", ""},
    {"Forn.FENDERECO as FORENDERECO", ""},
    {"Forn.FFONE1", ""},
    {"Forn.FCEP", ""},
    {"Msg.DESCRICAO as DESCMSG", ""},
    {"Msg.MENSAGEM_1", ""},
};

// The name a column goes by in the select.
QString nomeColuna(const Coluna& c)
{
    // The last " as " is taken, so "substring(Nat.DESCRICAO from 1 for 32) as DESCRICAO" gives
    // DESCRICAO. Without an alias the text after the first dot is the name: "Mov.A_NF" gives A_NF.
    // An expression that is not a plain column therefore needs an alias in the table.
    const QString e = QString::fromLatin1(c.livro);
    const qsizetype as = e.lastIndexOf(QStringLiteral(" as "));
    return as >= 0 ? e.mid(as + 4) : e.section(u'.', 1);
}

// Builds the select without a where clause, so that the caller can add its own. Amounts and the
// cancel flag are wrapped in an expression and then given back their column name through
// nomeColuna, because the grid, the counts and the text file look fields up by name.
QString selectLivro()
{
    QStringList l;
    for (const Coluna& c : kColunas) {
        const QString coluna = QString::fromLatin1(c.livro);
        switch (c.leitura) {
        case Leitura::Campo:
            l << coluna;
            break;
        case Leitura::Valor:
            // The column's four places kept, so the file writes its two as before.
            l << QStringLiteral("cast(%1 as numeric(18,4)) as %2").arg(frame::Centavos(coluna), nomeColuna(c));
            break;
        case Leitura::Cancelado:
            l << QStringLiteral("case when %1 then %2 else 'S' end as %3")
                     .arg(frame::LinhaConta(QStringLiteral("Mov"), QStringLiteral("Doc")), coluna, nomeColuna(c));
            break;
        }
    }
    // Left joins keep a book line whose nature, operation, client, supplier or message is not
    // registered; those columns come out null. AFVC0901 is joined twice, once for the line's
    // operation (Op) and once for the item's (OpIt). The issuer code is looked up among both
    // clients and suppliers, so both sets of columns are in the row.
    return QStringLiteral("select ") + l.join(QStringLiteral(", ")) +
           QStringLiteral(" from ALFM2001 Mov"
                          " left join ALFM20NF Doc on Doc.FMNFCODIGO = Mov.FMNFCODIGO"
                          " left join ALFC2101 Nat on Nat.CODIGO_OPERACAO = Mov.CODIGO_FISCAL"
                          " left join AFVC0901 Op on Op.COD_OP = Mov.OPERACAO"
                          " left join AFVC0901 OpIt on OpIt.COD_OP = Mov.OFCODIGOITEM"
                          " left join AUGC0301 Cli on Cli.CODIGO_CLIENTE = Mov.EMITENTE"
                          " left join AUGC0501 Forn on Forn.FCOD = Mov.EMITENTE"
                          " left join ALFC2601 Msg on Msg.CODIGO = Mov.CODIGO_MSG");
}

// The cancelled electronic invoices, in the quick view's columns.
QString selectCanceladas()
{
    QStringList l;
    for (const Coluna& c : kColunas) {
        const QString v = QString::fromLatin1(c.cancelada);
        // An empty entry must become a quoted empty text, or the select would have a gap between
        // two commas. The date is cast to timestamp to line up with the book's date columns in the
        // union. Anything else goes in as written: "ne.MESERIE" for SERIE becomes "ne.MESERIE as
        // SERIE".
        const QString expr = v.isEmpty() ? QStringLiteral("''")
                             : v == u"D" ? QStringLiteral("cast(ne.NEDATA as timestamp)")
                                         : v;
        l << expr + QStringLiteral(" as ") + nomeColuna(c);
    }
    // The where clause is already open here, so the filters added later can each begin with "and".
    return QStringLiteral("select ") + l.join(QStringLiteral(", ")) +
           QStringLiteral(" from ACEM14NE ne where ne.NECODIGOMOTIVO = 102");
}

// A date edit's date as the filters read it ("" when blank or no date).
QString dataFiltro(const ui::DateEdit* e)
{
    const auto d = e->date();
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Adds a filter's text and its values together; a text added without its values would leave a
// parameter unbound when the query opens.
void juntar(QString& sql, db::Params& valores, const ug::Filtro& f)
{
    sql += f.sql;
    valores.insert(valores.end(), f.params.begin(), f.params.end());
}

// Strips trailing spaces and nothing else, so that a blank-padded value and the same value without
// padding give one key. Leading spaces remain part of the value.
QString semBrancosFinais(QString s)
{
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

using ug::DataAnoCurto;
using ug::EditTamanho;

ui::Button* botaoPesquisa(const QString& nome, QWidget* pai)
{
    auto* b = new ui::Button(nome, QStringLiteral("..."), pai);
    b->setMaximumWidth(32);
    return b;
}

// An index of -1 leaves the combo with nothing chosen. The index is set before CriarControles
// attaches a change handler, so filling a combo runs none of the form's code.
ui::ComboBox* lista(const char* nome, const QStringList& itens, int indice, QWidget* pai)
{
    auto* c = new ui::ComboBox(QString::fromLatin1(nome), ui::ComboStyle::DropDownList, pai);
    c->addItems(itens);
    c->setItemIndex(indice);
    return c;
}

ui::Label* rotulo(const QString& texto, QWidget* pai) { return new ui::Label(QString(), texto, pai); }

}  // namespace

// The data source takes the address of the query, and DeclararConsulta adds the calculated fields
// and handlers before CriarControles binds the grid, one of whose columns shows the calculated
// field Registros. Nothing is opened here; the company data waits for OnShow and the query for a
// search.
TfmLFRelatorios::TfmLFRelatorios()
    : ui::Form(QStringLiteral("fmLFRelatorios")),
      quRelLF(ug::dmGlobal->Database1, QStringLiteral("quRelLF")),
      dsRelLF(&quRelLF)
{
    setCaption(QStringLiteral("Plf03 - Relatórios de Livros Fiscais"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setFormWindowState(ui::WindowState::Maximized);
    setPosition(ui::Position::ScreenCenter);
    setKeyPreview(true);
    setDefaultCloseAction(ui::CloseAction::Free);
    DeclararConsulta();
    CriarControles();

    OnCreate = [this] {
        pcSelecao->setActivePage(tsFiltros);
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    };
    OnShow = [this] { Mostrar(); };
    OnClose = [this](ui::CloseAction& acao) {
        // The settings are saved while the window and its controls still exist; Free then lets the
        // form be destroyed.
        ug::SalvarConfiguracaoJanela(*this);
        acao = ui::CloseAction::Free;
    };
}

// The grid is a child widget, destroyed by the base class after the members quRelLF and dsRelLF
// are gone. Detaching it first keeps it from reaching a data source that no longer exists.
TfmLFRelatorios::~TfmLFRelatorios() { dbgdSelecao->setDataSource(nullptr); }

// Sets what the query does around each open. The two counts are not in the select: they are filled
// row by row by CalcularRegistros. Clearing m_camposChave marks the cached field pointers as
// stale, including the three kept outside that list, because all of them are looked up again
// together when the list is empty.
void TfmLFRelatorios::DeclararConsulta()
{
    quRelLF.addCalculatedField(QStringLiteral("Registros"), db::FieldType::Integer);
    quRelLF.addCalculatedField(QStringLiteral("RegistrosSintegra"), db::FieldType::Integer);
    quRelLF.onCalcFields = [this](db::DataSet& d) { CalcularRegistros(d); };
    quRelLF.afterOpen = [](db::DataSet& d) {
        for (const char* v : {"VALOR_CONTABIL", "BASE_CALCULO"})
            d.fieldByName(QString::fromLatin1(v)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    // The fields the counts read, found once per open (a year's rows each ask).
    quRelLF.beforeOpen = [this](db::DataSet&) { m_camposChave.clear(); };
    quRelLF.afterClose = [this](db::DataSet&) { m_camposChave.clear(); };
}

// Builds the controls in code, gives each group its layout and attaches the handlers last. Several
// combos are read by index elsewhere, so the order of their items matters as much as their text.
void TfmLFRelatorios::CriarControles()
{
    auto* principal = new QVBoxLayout(this);

    // The report, its order and sample.
    auto* gbRelatorio = new QGroupBox(QStringLiteral("Relatório"), this);
    auto* r = new QGridLayout(gbRelatorio);
    // Starts with no report chosen, a state that Parametros writes as "-01".
    cbRelatorio = lista("cbRelatorio", RelatoriosLivrosFiscais(), -1, gbRelatorio);
    QStringList ordens;
    for (const auto& o : OrdensRelatorioLF())
        ordens << QString::fromUtf8(o.titulo);
    cbOrdem = lista("cbOrdem", ordens, -1, gbRelatorio);
    meExemplo = new ui::Memo(QStringLiteral("meExemplo"), gbRelatorio);
    meExemplo->setReadOnly(true);
    meExemplo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::Monospace);
    meExemplo->setFont(fixa);
    r->addWidget(rotulo(QStringLiteral("Descrição"), gbRelatorio), 0, 0);
    r->addWidget(cbRelatorio, 0, 1);
    r->addWidget(rotulo(QStringLiteral("Ordem"), gbRelatorio), 1, 0);
    r->addWidget(cbOrdem, 1, 1);
    r->addWidget(rotulo(QStringLiteral("Exemplo"), gbRelatorio), 2, 0, Qt::AlignTop);
    r->addWidget(meExemplo, 2, 1);

    // Filters and other options.
    pcSelecao = new ui::PageControl(QStringLiteral("pcSelecao"), this);
    tsFiltros = pcSelecao->addPage(QStringLiteral("tsFiltros"), QStringLiteral("Filtros"));
    tsOutras = pcSelecao->addPage(QStringLiteral("tsOutras"), QStringLiteral("Outras Opções"));
    auto* selecao = new QGroupBox(QStringLiteral("Seleção"), tsFiltros);
    (new QVBoxLayout(tsFiltros))->addWidget(selecao);
    auto* f = new QGridLayout(selecao);
    mdDataMovIni = DataAnoCurto("mdDataMovIni", selecao);
    mdDataMovFim = DataAnoCurto("mdDataMovFim", selecao);
    mdDataDocIni = DataAnoCurto("mdDataDocIni", selecao);
    mdDataDocFim = DataAnoCurto("mdDataDocFim", selecao);
    Edit3 = EditTamanho("Edit3", 6, selecao);
    Edit4 = EditTamanho("Edit4", 6, selecao);
    Edit5 = EditTamanho("Edit5", 5, selecao);
    Edit6 = EditTamanho("Edit6", 5, selecao);
    Edit7 = EditTamanho("Edit7", 3, selecao);
    Edit8 = EditTamanho("Edit8", 3, selecao);
    sbPesqMsg = botaoPesquisa(QStringLiteral("sbPesqMsg"), selecao);
    edCFOPini = EditTamanho("edCFOPini", 5, selecao);
    edCFOPfim = EditTamanho("edCFOPfim", 5, selecao);
    sbPesqNat = botaoPesquisa(QStringLiteral("sbPesqNat"), selecao);
    Edit12 = EditTamanho("Edit12", 3, selecao);
    Edit13 = EditTamanho("Edit13", 3, selecao);
    edFilialIni = EditTamanho("edFilialIni", 3, selecao);
    edFilialFim = EditTamanho("edFilialFim", 3, selecao);
    f->addWidget(rotulo(QStringLiteral("De"), selecao), 0, 1);
    f->addWidget(rotulo(QStringLiteral("Até"), selecao), 0, 2);
    int l = 1;
    // Places one from/to pair in row l and moves on; l is captured by reference, so the order of
    // the calls is the order on screen. Eight pairs starting at row 1 leave l at 9, and the
    // stretch given to that row pushes the pairs to the top.
    auto par = [&](const QString& titulo, QWidget* de, QWidget* ate, QWidget* botao = nullptr) {
        f->addWidget(rotulo(titulo, selecao), l, 0);
        f->addWidget(de, l, 1);
        f->addWidget(ate, l, 2);
        if (botao)
            f->addWidget(botao, l, 3);
        ++l;
    };
    par(QStringLiteral("Data Movimento"), mdDataMovIni, mdDataMovFim);
    par(QStringLiteral("Data Documento"), mdDataDocIni, mdDataDocFim);
    par(QStringLiteral("Documento"), Edit3, Edit4);
    par(QStringLiteral("Cliente/Fornecedor"), Edit5, Edit6);
    par(QStringLiteral("Código Mensagem"), Edit7, Edit8, sbPesqMsg);
    par(QStringLiteral("Código Fiscal"), edCFOPini, edCFOPfim, sbPesqNat);
    par(QStringLiteral("Série"), Edit12, Edit13);
    par(QStringLiteral("Filial"), edFilialIni, edFilialFim);
    f->setRowStretch(l, 1);

    auto* o = new QGridLayout(tsOutras);
    // MontarConsulta switches on this index: 0 takes product taxes, 1 service taxes, and the third
    // item adds no condition. Reordering the items would change the filter without any error.
    cbTipoImpostos = lista("cbTipoImpostos",
                           {QStringLiteral("Sobre Produtos (ICMS e IPI)"), QStringLiteral("Sobre Serviços (ISSQN)"),
                            QStringLiteral("Ambos")},
                           0, tsOutras);
    edObs = EditTamanho("edObs", 30, tsOutras);
    // Starts at the second item, "Não". This combo and the next are not part of the query;
    // Parametros writes their text for the outside program.
    cbSeparaDia = lista("cbSeparaDia", {QStringLiteral("Sim"), QStringLiteral("Não")}, 1, tsOutras);
    cbPorEstado = lista("cbPorEstado", {QStringLiteral("Sim"), QStringLiteral("Não")}, 1, tsOutras);
    edCodFiscalAle = EditTamanho("edCodFiscalAle", 100, tsOutras);
    edCodFiscalAle->setToolTip(QStringLiteral("Códigos entre aspas simples separados por vírgula: '05102','06102'"));
    sbPesqCodFiscalAle = botaoPesquisa(QStringLiteral("sbPesqCodFiscalAle"), tsOutras);
    edEmpresaProcessada = EditTamanho("edEmpresaProcessada", 2, tsOutras);
    int lo = 0;
    auto opcao = [&](const QString& titulo, QWidget* w, QWidget* botao = nullptr) {
        o->addWidget(rotulo(titulo, tsOutras), lo, 0);
        o->addWidget(w, lo, 1);
        if (botao)
            o->addWidget(botao, lo, 2);
        ++lo;
    };
    opcao(QStringLiteral("Impostos "), cbTipoImpostos);
    opcao(QStringLiteral("Observação"), edObs);
    opcao(QStringLiteral("Separar por dia"), cbSeparaDia);
    opcao(QStringLiteral("Resumo Por UF"), cbPorEstado);
    opcao(QStringLiteral("Código Fiscal Aleatório"), edCodFiscalAle, sbPesqCodFiscalAle);
    opcao(QStringLiteral("Empresa Processada"), edEmpresaProcessada);
    o->setRowStretch(lo, 1);

    // "Mais Informações": book, page, messages and their values.
    paOutros = new QGroupBox(QStringLiteral("Mais Informações"), this);
    paOutros->setObjectName(QStringLiteral("paOutros"));
    auto* m = new QGridLayout(paOutros);
    edLivro = EditTamanho("edLivro", 5, paOutros);
    edPagina = EditTamanho("edPagina", 5, paOutros);
    m->addWidget(rotulo(QStringLiteral("Livro"), paOutros), 0, 0);
    m->addWidget(edLivro, 0, 1);
    m->addWidget(rotulo(QStringLiteral("Página"), paOutros), 0, 2);
    m->addWidget(edPagina, 0, 3);
    for (int i = 0; i < 6; ++i) {
        const QString n = QString::number(i + 1);
        // The names run edMsg01 and then edMSg02 to edMSg06, with a capital S from the second on;
        // a lookup by object name has to match that.
        edMsg[i] = EditTamanho(i == 0 ? "edMsg01" : qPrintable(QStringLiteral("edMSg0") + n), 100, paOutros);
        sbPesqMensagem[i] = botaoPesquisa(QStringLiteral("sbPesqMsg0") + n, paOutros);
        edValor[i] = new ui::CurrencyEdit(QStringLiteral("edValor") + n, paOutros);
        m->addWidget(rotulo(QStringLiteral("Mensagem 0") + n, paOutros), i + 1, 0);
        m->addWidget(edMsg[i], i + 1, 1, 1, 3);
        m->addWidget(sbPesqMensagem[i], i + 1, 4);
        m->addWidget(rotulo(QStringLiteral("Valor"), paOutros), i + 1, 5);
        m->addWidget(edValor[i], i + 1, 6);
    }
    bbSairOutros = new ui::Button(QStringLiteral("bbSairOutros"), QStringLiteral("Sai&r"), paOutros);
    m->addWidget(bbSairOutros, 7, 6);
    paOutros->setVisible(false);

    auto* cima = new QHBoxLayout;
    cima->addWidget(gbRelatorio, 1);
    cima->addWidget(pcSelecao, 1);
    principal->addLayout(cima);
    principal->addWidget(paOutros);

    auto* botoes = new QHBoxLayout;
    bbpesq = new ui::Button(QStringLiteral("bbpesq"), QStringLiteral("&Pesquisar"), this);
    bbpesq->setDefault(true);
    bbVisualiza = new ui::Button(QStringLiteral("bbVisualiza"), QStringLiteral("&Visualizar"), this);
    bbimprime = new ui::Button(QStringLiteral("bbimprime"), QStringLiteral("&Imprimir"), this);
    bbLimpar = new ui::Button(QStringLiteral("bbLimpar"), QStringLiteral("&Limpar"), this);
    bbMaisInformacoes =
        new ui::Button(QStringLiteral("bbMaisInformacoes"), QStringLiteral("&Mais Informações..."), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("&Sair"), this);
    for (ui::Button* b : {bbpesq, bbVisualiza, bbimprime, bbLimpar, bbMaisInformacoes, bbSair})
        botoes->addWidget(b);
    principal->addLayout(botoes);

    auto* visualizacao = new QGroupBox(QStringLiteral("Visualização Rápida"), this);
    dbgdSelecao = new ui::DbGrid(QStringLiteral("dbgdSelecao"), visualizacao);
    dbgdSelecao->setReadOnly(true);
    dbgdSelecao->setRowSelect(true);
    dbgdSelecao->setDataSource(&dsRelLF);
    // The first text of each pair is a field name from the select or a calculated field, the
    // second its title. Removing or renaming an alias in kColunas has to be followed here.
    const std::pair<const char*, const char*> colunas[] = {
        {"DATA_MOV_ENT", "Data Mvto."},       {"NUMERO_DOCUMENTO", "Documento"},
        {"ESPECIE", "Espécie"},               {"SERIE", "Série"},
        {"EMITENTE", "Emitente"},             {"ESTADO", "Estado"},
        {"CODIGO_FISCAL", "Código Fiscal"},   {"DESC_OP_NF", "Operação"},
        {"DESCRICAO", "Natureza da Operação"}, {"TIPO_MOVIMENTO_ESC", "Movimento"},
        {"VALOR_CONTABIL", "Valor Contábil"}, {"BASE_CALCULO", "Base Cálculo"},
        {"FILIAL", "Filial"},                 {"DATA_DOC_FIS", "Data Dcto."},
        {"Registros", "Registros"},           {"OFCODIGOITEM", "Op.Item"},
        {"FMNFEDOCUMENTO", "FMNFEDOCUMENTO"},
    };
    for (const auto& [campo, titulo] : colunas)
        dbgdSelecao->addColumn(QString::fromLatin1(campo)).setTitle(QString::fromUtf8(titulo));
    ug::AnexarPuPesq(*dbgdSelecao);
    (new QVBoxLayout(visualizacao))->addWidget(dbgdSelecao);
    principal->addWidget(visualizacao, 1);

    cbRelatorio->OnChange = [this] { RelatorioEscolhido(); };
    bbpesq->OnClick = [this] { Pesquisar(); };
    bbVisualiza->OnClick = [this] { GerarRelatorio(false); };
    bbimprime->OnClick = [this] { GerarRelatorio(true); };
    bbLimpar->OnClick = [this] { Limpar(); };
    bbSair->OnClick = [this] { Close(); };
    bbMaisInformacoes->OnClick = [this] { paOutros->setVisible(!paOutros->isVisible()); };
    bbSairOutros->OnClick = [this] { paOutros->setVisible(false); };
    sbPesqMsg->OnClick = [this] {
        QString codigo, descricao, texto;
        if (ug::SelecionaPesquisaGeral(12, codigo, descricao, texto, QStringLiteral("CODIGO"),
                                       QStringLiteral("DESCRICAO"), QStringLiteral("mensagem_1"))) {
            // The chosen code goes into both ends, making a range of that one message. The user
            // can still widen it by hand.
            Edit7->setText(codigo);
            Edit8->setText(codigo);
        }
    };
    sbPesqNat->OnClick = [this] {
        QString cfop, nada1, nada2;
        if (ug::SelecionaPesquisaGeral(24, cfop, nada1, nada2, QStringLiteral("CODIGO_operacao"))) {
            edCFOPini->setText(cfop);
            edCFOPfim->setText(cfop);
        }
    };
    sbPesqCodFiscalAle->OnClick = [this] {
        QString cfop, nada1, nada2;
        if (!ug::SelecionaPesquisaGeral(24, cfop, nada1, nada2, QStringLiteral("CODIGO_operacao")))
            return;
        // Each pick is added to the list in the quoted form that MontarConsulta parses: '05102' in
        // the box and a pick of 06102 give '05102','06102'. The box is trimmed first, so one
        // holding blanks alone does not start with a comma.
        const QString atual = edCodFiscalAle->text().trimmed();
        const QString codigo = u'\'' + cfop + u'\'';
        edCodFiscalAle->setText(atual.isEmpty() ? codigo : atual + u',' + codigo);
    };
    for (int i = 0; i < 6; ++i)
        sbPesqMensagem[i]->OnClick = [this, i] {
            QString codigo, descricao, texto;
            if (ug::SelecionaPesquisaGeral(12, codigo, descricao, texto, QStringLiteral("CODIGO"),
                                           QStringLiteral("DESCRICAO"), QStringLiteral("mensagem_1")))
                edMsg[i]->setText(descricao);
        };
}

// The company is opened before its name and number are read. Since this runs each time the window
// is shown, a company number typed earlier is replaced by the active one.
void TfmLFRelatorios::Mostrar()
{
    auto* dm = ug::dmGlobal;
    dm->AbreEmpresa();
    setCaption(QStringLiteral("Plf03 - Relatórios de Livros Fiscais - Empresa: ") + dm->sEmpresaNome);
    edEmpresaProcessada->setText(QString::number(dm->iEmpresaAtiva));
}

// The outgoing book (0) takes CFOPs 05000 to 09999 and the incoming book (1) 00000 to 04999. The
// other reports leave the range as it stands, so going from the outgoing book to another report
// keeps 05000 to 09999 until it is edited or cleared.
void TfmLFRelatorios::RelatorioEscolhido()
{
    const int indice = cbRelatorio->itemIndex();
    ug::MostraExemploRelatorioMemo(*meExemplo, QStringLiteral("plf"), indice);
    if (indice == 0) {
        edCFOPini->setText(QStringLiteral("05000"));
        edCFOPfim->setText(QStringLiteral("09999"));
    } else if (indice == 1) {
        edCFOPini->setText(QStringLiteral("00000"));
        edCFOPfim->setText(QStringLiteral("04999"));
    }
}

// Empties the listed edits and closes the quick view. The dates, the branch range, the typed CFOP
// list, the company and the values under "Mais Informações" are kept.
void TfmLFRelatorios::Limpar()
{
    for (ui::Edit* e : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, edCFOPini, edCFOPfim, Edit12, Edit13, edObs})
        e->clear();
    quRelLF.close();
}

// Turns the controls into SQL text and a list of values, then loads both into quRelLF without
// opening it. What the user types goes in as bound values, while column names and order clauses
// come from constants. Returns false, with the message already shown and the view closed, when the
// typed CFOP list cannot be read.
bool TfmLFRelatorios::MontarConsulta()
{
    using db::FieldType;
    db::Params valores;
    // Trimming matters because PreencherFiltros pads these edits with blanks when a report is
    // generated: a document shown as "   123" still searches for 123.
    auto texto = [](const ui::Edit* a, const ui::Edit* b) { return std::pair{a->text().trimmed(), b->text().trimmed()}; };
    const auto documento = texto(Edit3, Edit4), emitente = texto(Edit5, Edit6), mensagem = texto(Edit7, Edit8),
               cfop = texto(edCFOPini, edCFOPfim), serie = texto(Edit12, Edit13),
               filial = texto(edFilialIni, edFilialFim);
    const QString movIni = dataFiltro(mdDataMovIni), movFim = dataFiltro(mdDataMovFim);
    const QString docIni = dataFiltro(mdDataDocIni), docFim = dataFiltro(mdDataDocFim);

    // The typed CFOP list: quoted five-digit codes only, each one bound.
    const auto cfops = ug::CodigosFiscaisEntreAspas(edCodFiscalAle->text());
    if (!cfops) {
        quRelLF.close();
        ug::MostraAviso(CfopAleatorioInvalido, false);
        return false;
    }

    // The condition that is true for any row lets each later filter begin with "and", whether or
    // not others come before it.
    QString sql = selectLivro() + QStringLiteral(" where 1=1 ");
    const QString empresa = edEmpresaProcessada->text().trimmed();
    // A blank company adds no condition, so the lines of all companies come in.
    if (!empresa.isEmpty()) {
        sql += QStringLiteral(" and (Mov.IAUX2 = :empresa)");
        valores.emplace_back(QStringLiteral("empresa"), empresa);
    }
    // The target text is a parameter because the same helper serves the book select and the
    // cancelled invoices; the values of both go into one list, as the two are run as one
    // statement.
    auto faixa = [&](QString& s, const char* coluna, const std::pair<QString, QString>& v, FieldType tipo) {
        juntar(s, valores, ug::AdicionaFiltro(QString::fromLatin1(coluna), v.first, v.second, tipo, QStringLiteral("F")));
    };
    faixa(sql, "Mov.DATA_MOV_ENT", {movIni, movFim}, FieldType::Date);
    faixa(sql, "Mov.DATA_DOC_FIS", {docIni, docFim}, FieldType::Date);
    faixa(sql, "Mov.NUMERO_DOCUMENTO", documento, FieldType::String);
    faixa(sql, "Mov.EMITENTE", emitente, FieldType::String);
    faixa(sql, "Mov.CODIGO_MSG", mensagem, FieldType::String);
    faixa(sql, "Mov.CODIGO_FISCAL", cfop, FieldType::String);
    // An empty list means no filter, unlike an unreadable one, which has already returned. For
    // '05102','06102' the text becomes "in (:cfop0, :cfop1)" with the two codes bound to those
    // names. It is added to the CFOP range rather than replacing it, so a line must meet both.
    if (!cfops->isEmpty()) {
        QStringList nomes;
        for (int i = 0; i < cfops->size(); ++i) {
            nomes << QStringLiteral(":cfop%1").arg(i);
            valores.emplace_back(QStringLiteral("cfop%1").arg(i), (*cfops)[i]);
        }
        sql += QStringLiteral(" and Mov.CODIGO_FISCAL in (") + nomes.join(QStringLiteral(", ")) + u')';
    }
    faixa(sql, "Mov.SERIE", serie, FieldType::String);
    faixa(sql, "Mov.FILIAL", filial, FieldType::String);
    switch (cbTipoImpostos->itemIndex()) {
    case 0:
        // Lines without a mark in AUX1 count as product taxes, hence the null test; the service
        // case below needs no such test and leaves them out.
        sql += QStringLiteral(" and (Mov.AUX1 is null or Mov.AUX1 = :tipoImposto)");
        valores.emplace_back(QStringLiteral("tipoImposto"), QStringLiteral("IMP"));
        break;
    case 1:
        sql += QStringLiteral(" and (Mov.AUX1 = :tipoImposto)");
        valores.emplace_back(QStringLiteral("tipoImposto"), QStringLiteral("ISS"));
        break;
    default:
        break;
    }

    const int relatorio = cbRelatorio->itemIndex();
    // The SINTEGRA report adds the cancelled electronic invoices as further rows. They have one
    // date, NEDATA, which must meet both the movement range and the document range. Document,
    // series and branch are filtered too, but the issuer, message, CFOP, company and tax filters
    // act on the book lines alone.
    if (relatorio == kRelatorioSintegra) {
        QString ne = selectCanceladas();
        faixa(ne, "ne.NEDATA", {movIni, movFim}, FieldType::Date);
        faixa(ne, "ne.NEDATA", {docIni, docFim}, FieldType::Date);
        faixa(ne, "ne.MEDOCUMENTO", documento, FieldType::String);
        faixa(ne, "ne.MESERIE", serie, FieldType::String);
        faixa(ne, "ne.MEFILIAL", filial, FieldType::String);
        sql += QStringLiteral(" union all ") + ne;
    }
    // Placed after the union so that it sorts the combined rows and not one half.
    sql += u' ' + ClausulaOrdem(cbOrdem->itemIndex(), relatorio);

    // The query is closed before its text changes, and the values are set after it, since the
    // parameters belong to the new text.
    quRelLF.close();
    quRelLF.setSql(sql);
    for (const auto& [nome, valor] : valores)
        quRelLF.setParam(nome, valor);
    return true;
}

// Opens the prepared query and closes it again on failure, so isActive tells whether there is a
// view to show or write. An Abort goes on to the caller without a second message; other errors are
// shown here and reported as false.
bool TfmLFRelatorios::AbrirVisualizacao()
{
    try {
        quRelLF.open();
        return true;
    } catch (const Abort&) {
        quRelLF.close();
        throw;
    } catch (const std::exception& e) {
        quRelLF.close();
        ui::msg::error(ErroRelatorio + ug::TratarExcecao(e));
        return false;
    }
}

// Runs a new search. Both failure paths have already shown their message, so the Abort just stops
// the action. The counts are thrown away before the open because the rows being read may ask for
// them at once, and they would otherwise answer with figures from the previous search.
void TfmLFRelatorios::Pesquisar()
{
    ui::WaitCursor ampulheta;
    if (!MontarConsulta())
        throw Abort();
    m_registros.clear();
    m_registrosSintegra.clear();
    m_registrosLidos = false;
    m_visualizacaoLida = false;
    if (!AbrirVisualizacao())
        throw Abort();
}

// Reopens the view that EscreverMovimento consumed, with the text and values still loaded in the
// query. It does nothing if no file was written from the view or if the view is still open. The
// flag is cleared first, so a failed reopening is not tried again. The document counts are kept
// from the search.
void TfmLFRelatorios::MostrarVisualizacaoDeNovo()
{
    if (!m_visualizacaoLida || quRelLF.isActive())
        return;
    m_visualizacaoLida = false;
    ui::WaitCursor ampulheta;
    try {
        AbrirVisualizacao();
    } catch (const Abort&) {
        // Its message was shown.
    }
}

// Both forms return seven columns: without SINTEGRA the sixth is an empty constant in place of the
// CFOP. The grouping by position and the reader's use of column 6 for the count therefore hold in
// either case, and the plain form gives one row per document.
QString InstrucaoRegistrosLivro(bool sintegra)
{
    return QStringLiteral("select NUMERO_DOCUMENTO, SERIE, FILIAL, EMITENTE, ESPECIE, ") +
           (sintegra ? QStringLiteral("CODIGO_FISCAL") : QStringLiteral("''")) +
           QStringLiteral(", count(*) from ALFM2001 group by 1, 2, 3, 4, 5, 6");
}

namespace {

// A document's key as the counts keep it: its parts without trailing blanks.
QString chaveDocumento(const QString (&partes)[5])
{
    // Each part is closed by a separator character, so the parts 12 and 3 do not give the same key
    // as 1 and 23. The closing separator after the last part also lets the CFOP be appended
    // directly to form the SINTEGRA key.
    QString k;
    for (const QString& p : partes) {
        k += semBrancosFinais(p);
        k += QChar(0x1f);
    }
    return k;
}

}  // namespace

// Fills the calculated counts of the row in hand. Registros is the number of book lines of its
// document and RegistrosSintegra the number of those with the row's CFOP. With two lines under
// 05102 and three under 06102, a 05102 row gets 5 and 2. The second count is filled for the
// SINTEGRA report alone.
void TfmLFRelatorios::CalcularRegistros(db::DataSet& d)
{
    // Every book line of the document, whatever the filters: read once per search
    // in one grouped pass rather than one count per row.
    if (!m_registrosLidos) {
        // Set before the read, so a failing statement is not run again for each following row.
        m_registrosLidos = true;
        const bool sintegra = cbRelatorio->itemIndex() == kRelatorioSintegra;
        db::Statement s(ug::dmGlobal->Database1, InstrucaoRegistrosLivro(sintegra));
        s.execute();
        while (s.fetch()) {
            // A null part equals nothing, as in a count by that value.
            bool nulo = false;
            for (int i = 0; i < 6; ++i)
                nulo = nulo || s.value(i).isNull();
            if (nulo)
                continue;
            const QString partes[5] = {s.value(0).asString(), s.value(1).asString(), s.value(2).asString(),
                                       s.value(3).asString(), s.value(4).asString()};
            const QString k = chaveDocumento(partes);
            const int n = int(s.value(6).asInt());
            // Adds instead of assigning: in SINTEGRA mode a document comes in one group per CFOP,
            // and groups that differ just in trailing blanks share a key.
            m_registros[k] += n;
            if (sintegra)
                m_registrosSintegra[k + semBrancosFinais(s.value(5).asString())] += n;
        }
    }
    // This one test guards all the cached pointers: the list and the three single fields are found
    // in the same step. A pointer added here must be set inside this block too, or it would
    // outlive the open it belongs to.
    if (m_camposChave.empty()) {
        for (const char* campo : {"NUMERO_DOCUMENTO", "SERIE", "FILIAL", "EMITENTE", "ESPECIE"})
            m_camposChave.push_back(&d.fieldByName(QLatin1String(campo)));
        m_campoRegistros = &d.fieldByName(QStringLiteral("Registros"));
        m_campoRegistrosSintegra = &d.fieldByName(QStringLiteral("RegistrosSintegra"));
        m_campoCFOP = &d.fieldByName(QStringLiteral("CODIGO_FISCAL"));
    }
    const QString partes[5] = {m_camposChave[0]->asString(), m_camposChave[1]->asString(),
                               m_camposChave[2]->asString(), m_camposChave[3]->asString(),
                               m_camposChave[4]->asString()};
    const QString k = chaveDocumento(partes);
    // A document absent from the counts gets 0. The key is built by the same function as the
    // stored ones, so padding in the row's columns makes no difference.
    m_campoRegistros->setValue(qint64(m_registros.value(k)));
    if (cbRelatorio->itemIndex() == kRelatorioSintegra)
        m_campoRegistrosSintegra->setValue(
            qint64(m_registrosSintegra.value(k + semBrancosFinais(m_campoCFOP->asString()))));
}

// Pads the filters on the left to the fixed widths written in the parameter block: document 123
// becomes "   123", and an empty filter becomes a run of blanks. Longer text is not cut. The
// padded text stays in the edits.
void TfmLFRelatorios::PreencherFiltros()
{
    const std::pair<ui::Edit*, int> larguras[] = {{Edit3, 6},     {Edit4, 6},     {Edit5, 5},  {Edit6, 5},
                                                  {Edit7, 5},     {Edit8, 5},     {edCFOPini, 5}, {edCFOPfim, 5},
                                                  {Edit12, 3},    {Edit13, 3}};
    for (const auto& [e, largura] : larguras) {
        // The message-code edits hold 3 but are written at 5.
        e->setMaxLength(std::max(e->maxLength(), largura));
        // The maximum length is raised before this, since an edit limited to three characters
        // would not take five.
        e->setText(e->text().rightJustified(largura, u' '));
    }
}

// Builds the block of labelled lines written after the rows. It reads the filters as
// PreencherFiltros left them and the SINTEGRA answers from m_sin, so both must be ready before it
// is called. The company and its parameters are opened first because the lookups below read from
// them.
QStringList TfmLFRelatorios::Parametros() const
{
    auto* dm = ug::dmGlobal;
    dm->AbreEmpresa();
    dm->AbreEmpProc();
    const auto p = dm->ParametrosRelatorio();
    const auto s = dm->Signatarios();
    // An empty dataset, an absent column and a null all give an empty text, so the line is still
    // written with its label and the block keeps its shape.
    auto empresa = [dm](const char* campo) {
        const db::Field* f = dm->quEmpresa.isEmpty() ? nullptr : dm->quEmpresa.findField(QLatin1String(campo));
        return f && !f->isNull() ? f->asString() : QString();
    };
    auto empProc = [dm](const char* campo) {
        const db::Field* f = dm->quEmpProc.isEmpty() ? nullptr : dm->quEmpProc.findField(QLatin1String(campo));
        return f && !f->isNull() ? f->asString() : QString();
    };
    // The current branch: the one new rows take.
    auto filial = [dm](const char* coluna) {
        return ug::CarregaDado(QLatin1String(coluna), QStringLiteral("EA"), QStringLiteral("where CODIGO = :f"),
                               {{QStringLiteral("f"), dm->sFilial}});
    };
    auto config = [dm](const char* chave) { return dm->ConfigEmpresa(QLatin1String(chave)); };
    auto faixa = [](const QString& de, const QString& ate) { return de + QStringLiteral(" a ") + ate; };

    QStringList t;
    // One line a value whatever it holds: the program reads the block line by line.
    auto linha = [&t](const char* rotulo, const QString& valor) {
        // Control characters are blanked because a line break inside an address or a note would
        // split one value over two lines and shift what follows.
        t << QString::fromUtf8(rotulo) + report::blankControls(valor);
    };
    // "00" as the program reads it: no report chosen is "-01".
    const int relatorio = cbRelatorio->itemIndex();
    // The sign is written apart from the padding: -1 gives "-" and "01", while report 2 gives
    // "02". Padding the signed number would have put the zero in front of the sign or left it out.
    linha("+ Relatorio: ", (relatorio < 0 ? QStringLiteral("-") : QString()) +
                               QString::number(std::abs(relatorio)).rightJustified(2, u'0'));
    linha("+ Data     : ", faixa(mdDataMovIni->storedText(), mdDataMovFim->storedText()));
    linha("+ Documento: ", faixa(Edit3->text(), Edit4->text()));
    linha("+ Emitente : ", faixa(Edit5->text(), Edit6->text()));
    linha("+ CodMensag: ", faixa(Edit7->text(), Edit8->text()));
    linha("+ Natureza : ", faixa(edCFOPini->text(), edCFOPfim->text()));
    linha("+ Série    : ", faixa(Edit12->text(), Edit13->text()));
    linha("+ SeparaDia: ", cbSeparaDia->text());
    linha("+ Observaca: ", edObs->text());
    linha("+ Livro    : ", edLivro->text());
    linha("+ Pagina   : ", edPagina->text());
    for (int i = 0; i < 6; ++i) {
        // The label is put together in a temporary that lasts until the call ends, which is enough
        // because linha copies it. The amount is written with at least five whole digits and two
        // decimals, so 12.5 has 00012 before the decimal mark and 50 after it.
        const QByteArray n = QByteArray::number(i + 1);
        linha(("+ Msg0" + n + "    : ").constData(), edMsg[i]->text());
        linha(("+ Valor0" + n + "  : ").constData(), ptbr::formatNumber(edValor[i]->value(), QStringLiteral("00000.00")));
    }
    linha("+ EmpProc      : ", p.EmpProc);
    linha("+ JuntaDt      : ", p.JuntaDt);
    linha("+ Titular Nome : ", p.TitularNome);
    linha("+ CRC          : ", s.ContadorCRC);
    linha("+ Nome Contador: ", s.ContadorNome);
    linha("+ NIRC         : ", p.NIRC);
    linha("+ FONE CONTADOR: ", p.ContadorFone);
    linha("+ FAX CONT     : ", p.ContadorFax);
    linha("+ CPF CONT     : ", p.ContadorCPF);
    linha("+ MASCARA      : ", dm->sMascaraConta);
    linha("+ RAZAO SOCIAL : ", dm->sEmpresaNome);
    linha("+ ENDERECO     : ", empresa("ENDERECO"));
    linha("+ COMPL        : ", p.Complemento);
    linha("+ END NUM      : ", empresa("NUMERO"));
    linha("+ BAIRRO       : ", empProc("PAEMPBAIRRO"));
    linha("+ CEP          : ", empProc("PAEMPCEP"));
    linha("+ CIDADE       : ", empresa("CIDADE"));
    linha("+ UF           : ", empresa("ESTADO"));
    linha("+ FONE         : ", empresa("FONE"));
    linha("+ CONTATO      : ", dm->ContatoSintegra());
    linha("+ CNPJ         : ", empresa("CICCGC"));
    linha("+ INSCEST      : ", empresa("INSC_EST"));
    linha("+ INSMUN       : ", p.InscMunicipal);
    linha("+ CTA RES DRE  : ", empresa("PACODIGOCTARESDRE"));
    linha("+ CTA PARAM    : ", p.CtaParam);
    linha("+ CTA LIQ DRE  : ", p.CtaLiqDRE);
    linha("+ CTA CHAVE DRE: ", p.CtaChaveDRE);
    linha("+ %Acresc.Imp.S: ", config("ACRESCIMO_IMPOSTO_SERVICO"));
    linha("+ %IR          : ", config("PERC_IR"));
    linha("+ Tipo de Empre: ", config("TIPO_EMPRESA"));
    linha("+ Linhas P/Pág.: ", p.LinhasPagina);
    linha("+ Base Calc. IR: ", p.BaseCalcIR);
    linha("+ Razao Lic: ", filial("NOME"));
    linha("+ Fone  Lic: ", filial("FONE"));
    linha("+ CEP   Lic: ", filial("CEP"));
    linha("+ EndereLic: ", filial("ENDERECO"));
    linha("+ CidadeLic: ", filial("CIDADE"));
    linha("+ UF    Lic: ", filial("ESTADO"));
    linha("+ Insc.MLic: ", config("INSC_MUNICIPAL_FILIAL"));
    linha("+ Insc.ELic: ", config("INSC_ESTADUAL_FILIAL"));
    linha("+ CNPJ  Lic: ", filial("CICCGC"));
    linha("+ FONE  Lic: ", filial("FONE"));
    // These five lines are written for all reports; they are empty unless the SINTEGRA window has
    // filled them in this run.
    linha("+ UF    Sin: ", m_sin[0]);
    linha("+ 70    Sin: ", m_sin[1]);
    linha("+ 75    Sin: ", m_sin[2]);
    linha("+ 54    Sin: ", m_sin[3]);
    linha("+ 77    Sin: ", m_sin[4]);
    linha("+ USAR IPI : ", p.UsarIPI);
    linha("+ RESUMO UF: ", cbPorEstado->text());
    return t;
}

// Writes the invoices of the movement period for the SINTEGRA report. Using a query of its own
// leaves the base module's dataset and its position alone.
void TfmLFRelatorios::EscreverNotas(const QString& inicio, const QString& fim)
{
    // The period's invoices, in the columns of the base module's invoice dataset.
    db::Query notas(ug::dmGlobal->Database1, QStringLiteral("quNotasSintegra"));
    ug::DefinirMovimento(notas);
    const ug::Filtro periodo = ug::AdicionaFiltro(QStringLiteral("DATA"), inicio, fim, db::FieldType::Date,
                                                  QStringLiteral("F"));
    // Keeps the text before the first " where " and puts the period in place of the old
    // conditions. The search is for that exact lower-case text with its spaces; if it were not
    // found, the whole statement would be kept and a second where added after it.
    notas.setSql(notas.sql().section(QStringLiteral(" where "), 0, 0) + QStringLiteral(" where 1=1") + periodo.sql +
                 QStringLiteral(" order by DATA, DOCUMENTO"));
    for (const auto& [nome, valor] : periodo.params)
        notas.setParam(nome, valor);
    notas.open();
    ug::GeraTexto(notas, ug::NoCaminhoSistema(QString::fromLatin1(arquivosLF::Notas)), 2, 3, true, false);
    notas.close();
}

// Writes the tax register, or leaves no file when there are no rows. The dataset is closed on each
// way out by the guard. Failures leave as an exception naming the file, which GerarRelatorio shows
// before giving up the run.
void TfmLFRelatorios::EscreverImpostos()
{
    // A register file of an earlier run must not stand for an empty register.
    const QString arquivo = ug::NoCaminhoSistema(QString::fromLatin1(arquivosLF::Impostos));
    // The result is not looked at here. With rows to write the file is written anew; with none,
    // the check below finds a file that could not be deleted and stops.
    QFile::remove(arquivo);
    // The data module has to exist before dmCtb is used on the next line.
    frame::CriarDataCtb();
    db::Query& impostos = frame::dmCtb->quLFImposto;
    const auto fechar = qScopeGuard([&impostos] { impostos.close(); });
    // A register not written stops the run with its reason: the files are never
    // handed on without it.
    try {
        impostos.open();
        if (!impostos.isEmpty())
            ug::GeraTexto(impostos, arquivo, 2, 3, true, false);
        else if (QFileInfo::exists(arquivo))
            throw std::runtime_error(QStringLiteral("%1 não pôde ser removido.").arg(arquivo).toStdString());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(QStringLiteral("Registro de impostos não gravado em %1: %2")
                                     .arg(QDir::toNativeSeparators(arquivo), ug::TratarExcecao(e))
                                     .toStdString());
    }
}

// Writes the rows first and the parameters after them. Without an open view the parameters still
// go out, for reports run with no search.
void TfmLFRelatorios::EscreverMovimento(ug::GravadorTexto& arquivo)
{
    if (quRelLF.isActive()) {
        // Each row read once into the file, so a year's rows never sit whole in
        // memory; the view is closed after and shown again by a window that stays.
        quRelLF.disableControls();
        const auto religar = qScopeGuard([this] { quRelLF.enableControls(); });
        // Set before the rows are read, so a write that stops halfway also has its view shown
        // again.
        m_visualizacaoLida = true;
        ug::GeraTexto(quRelLF, arquivo, 2, 5, false);
    }
    for (const QString& l : Parametros())
        arquivo.linha(l);
}

// The order is what keeps the files consistent: movement lines to the temporary file, a last look
// at the cancel button, the tax register, then concluir. An error in the tax register leaves
// before concluir, so the earlier movement file is not replaced.
void TfmLFRelatorios::EscreverArquivos()
{
    // Line by line into a file beside "ALFM20.Txt", moved into place once the
    // block is written: a failed write leaves no half file, and a year's rows
    // never sit whole in memory. Under the progress window, whose "&Cancelar" is
    // read every page of lines; the tax register is written only after, so a
    // cancel leaves both files as they were.
    const QString nome = QString::fromLatin1(arquivosLF::Movimento);
    ug::GravadorTexto movimento(ug::NoCaminhoSistema(nome));
    ui::ProgressWindow& progresso = ug::SplashForm();
    progresso.start(0, QStringLiteral("Gravando %1...").arg(nome), true);
    // Hides the progress window on success, error and cancel alike; the messages are processed so
    // that it is gone from the screen before any later message appears.
    const auto ocultar = qScopeGuard([&progresso] {
        progresso.finish();
        ui::processMessages();
    });
    ui::processMessages();
    qint64 linhas = 0;
    // The callback runs after each page of lines. Processing the messages is what lets a click on
    // cancel be noticed, so the test has to come after it. The Abort leaves through the writing
    // loop.
    movimento.aCada(LinhasPorPagina, [&] {
        linhas += LinhasPorPagina;
        progresso.step(QStringLiteral("Gravando %1: %2 linhas...")
                           .arg(nome, ptbr::formatNumber(std::int64_t(linhas), QStringLiteral("#,##0"))));
        ui::processMessages();
        if (progresso.cancelled())
            throw Abort();
    });
    EscreverMovimento(movimento);
    // A cancel noticed after the last full page would otherwise be missed, since no further
    // callback comes for the lines left over.
    if (progresso.cancelled())
        throw Abort();
    EscreverImpostos();
    movimento.concluir();
}

// The program is set per machine, not per company. Without the entry the text is empty, and the
// caller then ends with no program run and the window left open.
static QString ProgramaLivrosFiscais()
{
    return ug::dmGlobal->ConfigMaquina().value(QStringLiteral("Relatorios/ProgramaLivrosFiscais")).toString().trimmed();
}

// Runs the whole report: fixed-width filters, SINTEGRA answers, files, outside program and
// listing. imprimir chooses between printing the listing and showing it. The window closes after a
// listing has been handled; the other ways out leave it open, and the guard restores the quick
// view.
void TfmLFRelatorios::GerarRelatorio(bool imprimir)
{
    const bool sintegra = cbRelatorio->itemIndex() == kRelatorioSintegra;
    bool executou = false;
    // The file reads the quick view once: a window that stays shows it again.
    auto mostrarDeNovo = qScopeGuard([this] { MostrarVisualizacaoDeNovo(); });
    try {
        PreencherFiltros();
        // The window can be used for several runs, so the answers of an earlier SINTEGRA run are
        // wiped before they could reach another report's parameters.
        for (QString& s : m_sin)
            s.clear();
        if (sintegra) {
            OpcoesSintegra o;
            // Asked before anything is written: an Abort raised here ends the run with the
            // existing files untouched.
            MostraJanelaSintegra(this, o);
            m_sin[0] = o.uf;
            m_sin[1] = o.r70;
            m_sin[2] = o.r75;
            m_sin[3] = o.r54;
            m_sin[4] = o.r77;
            EscreverNotas(dataFiltro(mdDataMovIni), dataFiltro(mdDataMovFim));
        }
        ui::WaitCursor ampulheta;
        EscreverArquivos();
        // The old listing goes before the program runs, so that what is shown afterwards is not
        // left over from an earlier report.
        ug::RemoverListagemAnterior();
        executou = ug::ExecutarProgramaRelatorio(ProgramaLivrosFiscais());
    } catch (const Abort&) {
        return;
    } catch (const std::exception& e) {
        // A file not written ends the run before the program; the window stays.
        ug::MostraAviso(ug::TratarExcecao(e), false);
        return;
    }
    // The SINTEGRA report produces a file and no listing, so it ends here with the window open.
    // The message appears only if the program ran.
    if (sintegra) {
        if (executou)
            ug::MostraAviso(QStringLiteral("Arquivo Sintegra gerado com sucesso!"), false);
        return;
    }
    // Closed only once its listing is printed or shown: a program not set up, not
    // started or cancelled, or a listing not found, leaves the window as it was.
    if (!executou)
        return;
    try {
        ug::MostrarListagemRelatorio(imprimir);
    } catch (const Abort&) {
        return;  // its message was shown
    }
    // The guard is called off before closing, since reopening the query would read all the rows
    // again for a window about to be freed.
    mostrarDeNovo.dismiss();
    Close();
}

}  // namespace ctb::fiscal_books
