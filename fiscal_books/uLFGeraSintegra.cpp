#include "uLFGeraSintegra.h"

#include "uGradeLinhasLivro.h"
#include "uLFSintegra88.h"
#include "uLFSintegraRegistros.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Field.h"
#include "Udatamod.h"
#include "uArquivoTexto.h"
#include "uDados.h"
#include "uGeraTexto.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uPesquisa.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

ui::FormVar<TfmLFSintegra64> fmLFSintegra64;

namespace {

enum Movimento { Entrada, Saida, Cupom, Todos };

// Exits are dated by the document, entries by their entry.
const char* const DataLinha = "case when L.TIPO_MOVIMENTO_ESC = 'S' then L.DATA_DOC_FIS else L.DATA_MOV_ENT end";

// The typed date; the run stops with the message when it is no date. A blank
// edit is an open end where `vazioAberto`.
std::optional<QDate> dataDigitada(const ui::DateEdit& edit, bool vazioAberto)
{
    if (vazioAberto && edit.isBlank())
        return std::nullopt;
    if (!edit.hasDate())
        ug::MostraAviso(QStringLiteral("Data informada inválida."), true);
    return edit.date();
}

}  // namespace

TfmLFSintegra64::TfmLFSintegra64()
    : Form(QStringLiteral("fmLFSintegra64")),
      quLFiscalSintegra(ug::dmGlobal->Database1, QStringLiteral("quLFiscalSintegra")),
      dsLFiscalSintegra(&quLFiscalSintegra)
{
    setCaption(QStringLiteral("Geração Sintegra "));
    setFormStyle(ui::FormStyle::StayOnTop);
    setPosition(ui::Position::ScreenCenter);
    setDefaultCloseAction(ui::CloseAction::Free);

    auto* gbPeriodo = new QGroupBox(QStringLiteral("Informe o período desejado"), this);
    mdDataInicial = new ui::DateEdit(QStringLiteral("mdDataInicial"), gbPeriodo);
    mdDataFinal = new ui::DateEdit(QStringLiteral("mdDataFinal"), gbPeriodo);
    auto* periodo = new QGridLayout(gbPeriodo);
    periodo->addWidget(new QLabel(QStringLiteral("Data Inicial"), gbPeriodo), 0, 0);
    periodo->addWidget(mdDataInicial, 1, 0);
    periodo->addWidget(new QLabel(QStringLiteral("Data Final"), gbPeriodo), 0, 1);
    periodo->addWidget(mdDataFinal, 1, 1);
    // The processing month, the one usually declared.
    const QDate hoje = ug::dmGlobal->dDataProcessamento.isValid() ? ug::dmGlobal->dDataProcessamento
                                                                    : QDate::currentDate();
    mdDataInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
    mdDataFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));

    edFilial = new ui::Edit(QStringLiteral("edFilial"), this);
    edFilial->setMaxLength(2);
    edDocumento = new ui::Edit(QStringLiteral("edDocumento"), this);
    edDocumento->setMaxLength(6);
    rgMovimento = new ui::RadioGroup(QStringLiteral("rgMovimento"), QStringLiteral("Movimento"), this);
    rgMovimento->setItems({QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Cupom"),
                           QStringLiteral("Todos")});
    rgMovimento->setColumns(4);
    rgMovimento->setItemIndex(Todos);

    auto* gbOpcionais = new QGroupBox(QStringLiteral("Registros Opcionais"), this);
    ckReg54e75 = new ui::CheckBox(QStringLiteral("ckReg54e75"), QStringLiteral("54 e 75"), gbOpcionais);
    ckReg74 = new ui::CheckBox(QStringLiteral("ckReg74"), QStringLiteral("74"), gbOpcionais);
    ckReg70 = new ui::CheckBox(QStringLiteral("ckReg70"), QStringLiteral("70"), gbOpcionais);
    ckRegPE = new ui::CheckBox(QStringLiteral("ckRegPE"), QStringLiteral("PE"), gbOpcionais);
    auto* opcionais = new QHBoxLayout(gbOpcionais);
    for (ui::CheckBox* c : {ckReg54e75, ckReg74, ckReg70, ckRegPE}) {
        c->setChecked(true);
        opcionais->addWidget(c);
    }
    btnRegistro88 = new ui::Button(QStringLiteral("btnRegistro88"), QStringLiteral("Dados..."), gbOpcionais);
    btnRegistro88->setToolTip(QStringLiteral("Dados do Registro 88"));
    opcionais->addWidget(btnRegistro88);

    bbPesquisar = new ui::Button(QStringLiteral("bbPesquisar"), QStringLiteral("&Pesquisar"), this);
    bbPesquisar->setDefault(true);
    btnExpTXT = new ui::Button(QStringLiteral("btnExpTXT"), QStringLiteral("Gerar Arquivo"), this);
    bbSair = new ui::Button(QStringLiteral("bbSair"), QStringLiteral("S&air"), this);

    dbgdLFiscalSintegra = new ui::DbGrid(QStringLiteral("dbgdLFiscalSintegra"), this);
    ColunasLinhasLivro(*dbgdLFiscalSintegra);
    dbgdLFiscalSintegra->setDataSource(&dsLFiscalSintegra);
    ug::AnexarPuPesq(*dbgdLFiscalSintegra);
    quLFiscalSintegra.afterOpen = [this](db::DataSet&) {
        for (const char* campo : {"ALIQ_ICMS", "ALIQ_IPI"})
            if (db::Field* f = quLFiscalSintegra.findField(QLatin1String(campo)))
                f->setDisplayFormat(QStringLiteral("0.00"));
    };

    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Filial"), this), 0, 0);
    filtros->addWidget(edFilial, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Documento"), this), 0, 1);
    filtros->addWidget(edDocumento, 1, 1);
    auto* topo = new QHBoxLayout;
    topo->addWidget(gbPeriodo);
    topo->addLayout(filtros);
    topo->addWidget(rgMovimento);
    topo->addWidget(gbOpcionais);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (ui::Button* b : {bbPesquisar, btnExpTXT, bbSair})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(dbgdLFiscalSintegra, 1);
    layout->addLayout(botoes);
    resize(900, 480);

    bbPesquisar->OnClick = [this] { PesquisarMovimentoFiscal(); };
    btnExpTXT->OnClick = [this] { GeraArquivoSINTEGRA(); };
    btnRegistro88->OnClick = [] { EditarDadosRegistro88(); };
    bbSair->OnClick = [this] { Close(); };
    OnCreate = [this] {
        ug::CarregarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
    };
    OnClose = [this](ui::CloseAction& action) {
        ug::SalvarConfiguracaoJanela(*this, ug::dmGlobal->bModoHalvoControlAtivo, 0, QString());
        quLFiscalSintegra.close();
        action = ui::CloseAction::Free;
    };
}

TfmLFSintegra64::~TfmLFSintegra64() = default;

void TfmLFSintegra64::PesquisarMovimentoFiscal()
{
    quLFiscalSintegra.close();
    const auto inicio = dataDigitada(*mdDataInicial, true);
    const auto fim = dataDigitada(*mdDataFinal, true);
    auto dataTexto = [](const std::optional<QDate>& d) {
        return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    std::vector<ug::Filtro> filtros = {
        ug::AdicionaFiltro(QLatin1String(DataLinha), dataTexto(inicio), dataTexto(fim), db::FieldType::DateTime,
                           QStringLiteral("F")),
        ug::AdicionaFiltro(QStringLiteral("L.NUMERO_DOCUMENTO"), edDocumento->text(), QString(),
                           db::FieldType::String, QStringLiteral("I")),
        ug::AdicionaFiltro(QStringLiteral("L.FILIAL"), edFilial->text(), QString(), db::FieldType::String,
                           QStringLiteral("I")),
    };
    QString condicoes;
    for (const ug::Filtro& f : filtros)
        condicoes += f.sql;
    switch (rgMovimento->itemIndex()) {
    case Entrada:
        condicoes += QStringLiteral(" and L.TIPO_MOVIMENTO_ESC = 'E'");
        break;
    case Saida:
        condicoes += QStringLiteral(" and L.TIPO_MOVIMENTO_ESC = 'S' and coalesce(L.SERIE, '') not in ('03', 'RZ')");
        break;
    case Cupom:
        condicoes += QStringLiteral(" and L.TIPO_MOVIMENTO_ESC = 'S' and L.SERIE in ('03', 'RZ')");
        break;
    default:
        break;
    }
    quLFiscalSintegra.setSql(
        QStringLiteral("select L.CODIGO, L.FILIAL, L.OPERACAO, L.EMITENTE, L.CODIGO_FISCAL, L.ESPECIE, L.SERIE, "
                       "L.NUMERO_DOCUMENTO, L.DATA_MOV_ENT, L.DATA_DOC_FIS, L.TIPO_MOVIMENTO_ESC, L.VALOR_CONTABIL, "
                       "L.ALIQ_ICMS, L.ALIQ_IPI, coalesce(L.FMNFCODIGO, 0) as FMNFCODIGO from ALFM2001 L "
                       "where L.IAUX2 = :empresa%1 order by %2, L.NUMERO_DOCUMENTO, L.CODIGO")
            .arg(condicoes, QLatin1String(DataLinha)));
    quLFiscalSintegra.setParam(QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva);
    for (const ug::Filtro& f : filtros)
        for (const auto& [nome, valor] : f.params)
            quLFiscalSintegra.setParam(nome, valor);
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAviso(ug::GetSQLtextComParametros(quLFiscalSintegra), false);
    quLFiscalSintegra.open();
}

void TfmLFSintegra64::GeraArquivoSINTEGRA()
{
    OpcoesSintegra opcoes;
    opcoes.inicio = *dataDigitada(*mdDataInicial, false);
    opcoes.fim = *dataDigitada(*mdDataFinal, false);
    if (opcoes.inicio > opcoes.fim)
        ug::MostraAviso(QStringLiteral("A data inicial é posterior à data final."), true);
    opcoes.registros54e75 = ckReg54e75->isChecked();
    opcoes.registros74 = ckReg74->isChecked();
    opcoes.registros70 = ckReg70->isChecked();
    opcoes.registroPE = ckRegPE->isChecked();
    const QString caminho = CaminhoArquivoSintegra();
    if (!QDir().mkpath(QFileInfo(caminho).absolutePath()))
        ug::MostraErro(QStringLiteral("Não foi possível criar a pasta %1.").arg(QFileInfo(caminho).absolutePath()));
    try {
        GravaArquivoSintegra(opcoes, caminho);
    } catch (const ArquivoRecusado& e) {
        ug::MostraErro(QString::fromStdString(e.what()));
    }
    ug::MostraAviso(QStringLiteral("Arquivo de exportação gerado com sucesso: [%1].").arg(QDir::toNativeSeparators(caminho)),
                    false);
    ug::VisualizarArquivo(caminho);
}

ui::Form* InstanciaLFSintegra64() { return ui::formInstance(fmLFSintegra64); }

}  // namespace ctb::fiscal_books
