#include "uPesqLFMov.h"

#include "Controls.h"
#include "DbGrid.h"

#include "Field.h"
#include "Guard.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLancamento.h"
#include "uPesquisa.h"
#include "uPesquisaCtb.h"
#include "uPesquisaGeral.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

using namespace frame;  // the shared search pieces

ui::FormVar<TfmPesquisaLFMovimento> fmPesquisaLFMovimento;

namespace {

const QString kDataDocumento = QStringLiteral("Data Documento");
const QString kDataMovimento = QStringLiteral("Data Movimento");

// "Ordenar por ", in its order.
const char* const kOrdem[] = {"Mov.TIPO_MOVIMENTO_ESC", "mov.CODIGO_FISCAL", "Mov.NUMERO_DOCUMENTO",
                              "mov.emitente",           nullptr /* the date column */, "Mov.Valor_Contabil"};

struct Coluna {
    const char* field;
    const char* title;
};
const Coluna kColunas[] = {
    {"FILIAL", "Filial"},
    {"CODIGO_FISCAL", "Cód.Fiscal"},
    {"OPERACAO", "Operação"},
    {"TIPO_MOVIMENTO_ESC", "Movimento"},
    {"NomeEmitente", "Nome"},
    {"EMITENTE", "Código"},
    {"ESTADO", "Estado"},
    {"NUMERO_DOCUMENTO", "Documento"},
    {"SERIE", "Série"},
    {"ESPECIE", "Espécie"},
    {"DATA_MOV_ENT", "Data Mov."},
    {"DATA_DOC_FIS", "Data Doc."},
    {"VALOR_CONTABIL", "Valor Contábil"},
    {"BASE_CALCULO", "BCI"},
    {"VL_ICMS", "Valor ICMS"},
    {"VALOR_IPI", "Valor IPI"},
    {"ISENTO_IPI", "Valor IPI Isento"},
    {"OUTRAS_IPI", "Valor IPI Outras"},
    {"VL_ISENTO", "Valor Isento"},
    {"VL_OUTRAS", "Valor Outros"},
    {"RBASE_SUBSTITUICAO", "Base ICMS ST"},
    {"RICMS_SUBSTITUICAO", "Valor ICMS ST"},
};
// The columns "Serviços" hides.
const char* const kSoProdutos[] = {"VALOR_CONTABIL", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI",
                                   "CODIGO_FISCAL",  "OPERACAO",  "TIPO_MOVIMENTO_ESC"};
const char* const kValores[] = {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS",   "VALOR_IPI",          "ISENTO_IPI",
                                "OUTRAS_IPI",     "VL_ISENTO",    "VL_OUTRAS", "RBASE_SUBSTITUICAO", "RICMS_SUBSTITUICAO"};

const QString kSelect = QStringLiteral(
    "select Mov.ALIQ_ICMS, Mov.ALIQ_IPI, Mov.BASE_CALCULO, Mov.BASE_CALCULO_IPI, Mov.CODIGO, Mov.CODIGO_CONTABIL, "
    "Mov.CODIGO_FISCAL, Mov.CODIGO_MSG, Mov.DATA_DOC_FIS, Mov.DATA_MOV_ENT, Mov.EMITENTE, Mov.ESPECIE, Mov.ESTADO, "
    "Mov.FILIAL, Mov.ISENTO_IPI, Mov.NUMERO_DOCUMENTO, Mov.OPERACAO, Mov.OUTRAS_IPI, Mov.RBASE_SUBSTITUICAO, "
    "Mov.RICMS_SUBSTITUICAO, Mov.SERIE, Mov.TIPO_MOVIMENTO_ESC, Mov.VALOR_CONTABIL, Mov.VALOR_IPI, Mov.VL_ICMS, "
    "Mov.VL_ISENTO, Mov.VL_OUTRAS, Mov.FMNFCODIGO, Mov.AUX1, Cli.NOME, Forn.FNOME, Op.DESC_OP_NF, Op.TIPO_OP ");
// Each joins on its table's key, so it never adds or drops a line: the count
// takes the name joins only when the name is a condition.
const QString kJuncaoOperacao = QStringLiteral(" left join AFVC0901 Op on Op.COD_OP = Mov.OPERACAO");
const QString kJuncaoNomes = QStringLiteral(" left join AUGC0301 Cli on Cli.CODIGO_CLIENTE = Mov.EMITENTE"
                                            " left join AUGC0501 Forn on Forn.FCOD = Mov.EMITENTE");

// A range end as the filter builder reads it: blank for an empty date edit or a zero amount.
QString textoData(const ui::DateEdit& e) { return e.isBlank() ? QString() : e.text(); }
QString textoValor(Currency v) { return v.isZero() ? QString() : ptbr::formatNumber(v, QStringLiteral("0.00")); }

}  // namespace

TfmPesquisaLFMovimento::TfmPesquisaLFMovimento()
    : Form(QStringLiteral("fmPesquisaLFMovimento")),
      quConsulta(ug::dmGlobal->Database1, QStringLiteral("quConsulta")),
      dsConsulta(&quConsulta)
{
    setCaption(QStringLiteral("Pesquisa Movimento do Livro Fiscal"));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);

    auto* gbCampo = new QGroupBox(QStringLiteral("Campo"), this);
    auto* campos = new QGridLayout(gbCampo);
    auto label = [&](const char* text, int row, int col) {
        campos->addWidget(new QLabel(QString::fromUtf8(text), gbCampo), row, col);
    };
    cbMovimento = new ui::ComboBox(QStringLiteral("cbMovimento"), ui::ComboStyle::DropDownList, gbCampo);
    cbMovimento->addItems({QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Cancelado"),
                           QStringLiteral("Todos")});
    cbMovimento->setCurrentIndex(-1);
    edCodigoFiscal = new ui::Edit(QStringLiteral("edCodigoFiscal"), gbCampo);
    edCodigoFiscal->setMaxLength(5);
    edDocumento = new ui::Edit(QStringLiteral("edDocumento"), gbCampo);
    edDocumento->setMaxLength(6);
    edNome = new ui::Edit(QStringLiteral("edNome"), gbCampo);
    edNome->setMaxLength(60);
    laData = new ui::Label(QStringLiteral("laData"), kDataDocumento, gbCampo);
    laData->setLink(true);
    mdDataInicio = new ui::DateEdit(QStringLiteral("mdDataInicio"), gbCampo);
    mdDataInicio->setTwoDigitYear(true);
    mdDataFinal = new ui::DateEdit(QStringLiteral("mdDataFinal"), gbCampo);
    mdDataFinal->setTwoDigitYear(true);
    edValorInicio = new ui::CurrencyEdit(QStringLiteral("edValorInicio"), gbCampo);
    edValorFinal = new ui::CurrencyEdit(QStringLiteral("edValorFinal"), gbCampo);
    bbPesquisa = new ui::Button(QStringLiteral("bbPesquisa"), QStringLiteral("OK"), gbCampo);
    bbPesquisa->setDefault(true);
    // A click leaves the focus where it was, so "OK" knows whether the grid had it.
    bbPesquisa->setFocusPolicy(Qt::TabFocus);

    label("Movimento", 0, 0);
    campos->addWidget(cbMovimento, 0, 1);
    label("Código Fiscal", 0, 2);
    campos->addWidget(edCodigoFiscal, 0, 3);
    label("Documento", 1, 0);
    campos->addWidget(edDocumento, 1, 1);
    label("Cliente/Fornecedor", 1, 2);
    campos->addWidget(edNome, 1, 3);
    campos->addWidget(laData, 2, 0);
    campos->addWidget(mdDataInicio, 2, 1);
    label("até", 2, 2);
    campos->addWidget(mdDataFinal, 2, 3);
    label("Valor Contábil", 3, 0);
    campos->addWidget(edValorInicio, 3, 1);
    label("até", 3, 2);
    campos->addWidget(edValorFinal, 3, 3);
    campos->addWidget(bbPesquisa, 3, 4);

    rgOnde = CriarRgOnde(this);
    rgOrdem = new ui::RadioGroup(QStringLiteral("rgOrdem"), QStringLiteral("Ordenar por "), this);
    rgOrdem->setItems({QStringLiteral("Movimento"), QStringLiteral("Código Fiscal"), QStringLiteral("Documento"),
                       QStringLiteral("Cliente/Fornecedor"), QStringLiteral("Data"), QStringLiteral("Valor Contábil")});
    rgOrdem->setColumns(2);
    rgOrdem->setItemIndex(0);
    rgImpostos = new ui::RadioGroup(QStringLiteral("rgImpostos"), QStringLiteral("Impostos Sobre"), this);
    rgImpostos->setItems({QStringLiteral("Produtos"), QStringLiteral("Serviços")});
    rgImpostos->setItemIndex(0);

    dbgdMovimento = new ui::DbGrid(QStringLiteral("dbgdMovimento"), this);
    dbgdMovimento->setReadOnly(true);
    dbgdMovimento->setRowSelect(true);
    dbgdMovimento->setDataSource(&dsConsulta);
    for (const Coluna& c : kColunas)
        dbgdMovimento->addColumn(QString::fromLatin1(c.field)).setTitle(QString::fromUtf8(c.title));
    ug::AnexarPuPesq(*dbgdMovimento);

    stInformacao = MontarJanelaPesquisa(this, gbCampo, {rgOnde, rgOrdem, rgImpostos}, dbgdMovimento);
    resize(900, 560);

    // The emitter's name: the supplier's for an entry, the customer's for an exit,
    // otherwise by the operation's type.
    quConsulta.addCalculatedField(QStringLiteral("NomeEmitente"), db::FieldType::String, 60);
    quConsulta.onCalcFields = [](db::DataSet& d) {
        const QString movimento = d.fieldByName(QStringLiteral("TIPO_MOVIMENTO_ESC")).asString();
        const bool fornecedor = movimento == u"E" || (movimento != u"S"
                                                      && ug::EmitenteFornecedor(
                                                          d.fieldByName(QStringLiteral("TIPO_OP")).asString().trimmed()));
        d.fieldByName(QStringLiteral("NomeEmitente"))
            .setValue(d.fieldByName(fornecedor ? QStringLiteral("FNOME") : QStringLiteral("NOME")).value());
    };
    quConsulta.afterOpen = [](db::DataSet& d) {
        for (const char* v : kValores)
            d.fieldByName(QString::fromLatin1(v)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    RastrearAbertura(quConsulta, QStringLiteral("[quConsultaOpen]"));

    bbPesquisa->OnClick = [this] { bbPesquisaClick(); };
    laData->OnClick = [this] { laData->setText(laData->text() == kDataDocumento ? kDataMovimento : kDataDocumento); };
    rgImpostos->OnClick = [this] { trocarImpostos(); };
    dbgdMovimento->OnDblClick = [this] { confirmar(); };
    ug::TeclasPesquisa(*this, *dbgdMovimento, [this] { confirmar(); });
    OnShow = [this] { ativar(); };
    OnClose = [this](ui::CloseAction&) { ug::SalvarConfiguracaoJanela(*this); };
}

void TfmPesquisaLFMovimento::ativar()
{
    ug::CarregarConfiguracaoJanela(*this);
    ug::dmGlobal->AbreEmpresa();
    setCaption(QStringLiteral("Pesquisa Movimento Livro Fiscal - Empresa: ") + ug::dmGlobal->sEmpresaNome);
    if (edNome->isVisible())
        edNome->setFocus();
}

void TfmPesquisaLFMovimento::confirmar()
{
    if (quConsulta.isActive() && !quConsulta.isEmpty())
        setModalResult(ui::ModalResult::Ok);
}

void TfmPesquisaLFMovimento::bbPesquisaClick()
{
    // With the grid focused, "OK" takes its row; elsewhere it searches.
    if (dbgdMovimento->hasFocus() && quConsulta.isActive() && !quConsulta.isEmpty())
        confirmar();
    else
        Pesquisar();
}

void TfmPesquisaLFMovimento::trocarImpostos()
{
    const bool servicos = rgImpostos->itemIndex() == 1;
    for (int i = 0; i < dbgdMovimento->columnCount(); ++i) {
        ui::GridColumn& c = dbgdMovimento->column(i);
        if (c.fieldName() == u"BASE_CALCULO")
            c.setTitle(servicos ? QStringLiteral("Valor Serviço ") : QStringLiteral("BCI"));
        else if (c.fieldName() == u"VL_ICMS")
            c.setTitle(servicos ? QStringLiteral("Valor ISSQN ") : QStringLiteral("Valor ICMS"));
        else
            for (const char* f : kSoProdutos)
                if (c.fieldName() == QLatin1String(f))
                    c.setVisible(!servicos);
    }
}

QString TfmPesquisaLFMovimento::Pesquisar()
{
    ui::WaitCursor wait;
    const QString colunaData = laData->text() == kDataDocumento ? QStringLiteral("DATA_DOC_FIS")
                                                                 : QStringLiteral("DATA_MOV_ENT");
    const Onde onde = OndeEscolhido(*rgOnde);
    Condicoes c;
    c.sql = QStringLiteral(" where Mov.CODIGO is not null");
    // "+ 0" keeps the engine from reading the company's whole index before the
    // first row: the default order's index then gives the first screen at once.
    if (ug::dmGlobal->iEmpresaAtiva > 0)
        c.sql += QStringLiteral(" and (Mov.IAUX2 + 0 = %1)").arg(c.bind(ug::dmGlobal->iEmpresaAtiva));
    c.sql += rgImpostos->itemIndex() == 1 ? QStringLiteral(" and Mov.AUX1 = 'ISS'")
                                          : QStringLiteral(" and (Mov.AUX1 = 'IMP' or Mov.AUX1 is null)");
    const QString movimento = cbMovimento->currentText();
    if (movimento == u"Cancelado")
        c.sql += QStringLiteral(" and Mov.FMCANCELADO = 'S'");
    else if (!movimento.isEmpty() && movimento != u"Todos")
        c.sql += QStringLiteral(" and Mov.TIPO_MOVIMENTO_ESC like %1").arg(c.bind(movimento.left(1)));
    c.like(QStringLiteral("upper(Mov.CODIGO_FISCAL)"), edCodigoFiscal->text(), onde);
    c.like(QStringLiteral("upper(Mov.NUMERO_DOCUMENTO)"), edDocumento->text(), onde);
    const bool porNome = !edNome->text().isEmpty();
    if (porNome) {
        const QString p = QStringLiteral("cast(%1 as varchar(400))").arg(c.bind(PadraoPesquisa(edNome->text(), onde)));
        c.sql += QStringLiteral(" and (upper(Cli.NOME) like %1 or upper(Forn.FNOME) like %1)").arg(p);
    }
    const ug::Filtro datas = ug::AdicionaFiltro(QStringLiteral("Mov.") + colunaData, textoData(*mdDataInicio),
                                                textoData(*mdDataFinal), db::FieldType::DateTime, QStringLiteral("F"));
    c.add(datas.sql, datas.params);
    const ug::Filtro valores =
        ug::AdicionaFiltro(QStringLiteral("Mov.Valor_Contabil"), textoValor(edValorInicio->value()),
                           textoValor(edValorFinal->value()), db::FieldType::Numeric, QStringLiteral("F"));
    c.add(valores.sql, valores.params);

    const int ordem = qBound(0, rgOrdem->itemIndex(), 5);
    const QString porOrdem = kOrdem[ordem] ? QString::fromLatin1(kOrdem[ordem]) : QStringLiteral("Mov.") + colunaData;
    quConsulta.close();
    quConsulta.setSql(kSelect + QStringLiteral("from ALFM2001 Mov") + kJuncaoNomes + kJuncaoOperacao + c.sql
                      + QStringLiteral(" Order by ") + porOrdem);
    c.applyTo(quConsulta);
    MostrarSqlSeDetectar(QStringLiteral("SQL"), quConsulta.sqlWithParams());
    quConsulta.open();
    const int found = ContarRegistros(QStringLiteral("select count(*) from ALFM2001 Mov")
                                          + (porNome ? kJuncaoNomes : QString()) + c.sql,
                                      c.params);
    return AtualizarStatusPesquisa(*stInformacao, found, [] { return TotalDaTabela(QStringLiteral("alfm2001")); });
}

bool SelecionaLFMovimentoLinha(LinhaLFMovimento& linha)
{
    return SelecionarModal<TfmPesquisaLFMovimento>(fmPesquisaLFMovimento, {}, [&](TfmPesquisaLFMovimento& f) {
        db::Query& q = f.quConsulta;
        linha.codigo = int(q.fieldByName(QStringLiteral("CODIGO")).value().asInt());
        linha.fmnfcodigo = int(q.fieldByName(QStringLiteral("FMNFCODIGO")).value().asInt());
        linha.aux1 = q.fieldByName(QStringLiteral("AUX1")).asString();
        q.close();
        ug::dmGlobal->quGeral.close();
    });
}

bool SelecionaLFMovimento(int& codigo, QString& tipo)
{
    LinhaLFMovimento linha;
    if (!SelecionaLFMovimentoLinha(linha))
        return false;
    codigo = ug::dmGlobal->ModoLFOperacaoItem() == u"O" ? linha.fmnfcodigo : linha.codigo;
    tipo = linha.aux1;
    return true;
}

}  // namespace ctb::fiscal_books
