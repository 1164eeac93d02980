#include "uLFMovIt.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Field.h"
#include "PtBr.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uMensagens.h"
#include "uMovItem.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uTitulosColunasLivro.h"
#include "uValores.h"

#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

namespace ctb::fiscal_books {

namespace {

const QString kFormatoQuatroCasas = QStringLiteral("###,###,###,###,##0.0000");

db::Query& cabecalho() { return ug::dmGlobal->quMovimento; }
db::Query& itens() { return ug::dmGlobal->quMovItem; }
db::Query& itensLivro() { return ug::dmGlobal->quItensLivro; }

db::Field& campo(const db::DataSet& d, const char* nome) { return d.fieldByName(QString::fromLatin1(nome)); }

// The invoice's items, in acem14it.
const QString kOndeItensDaNota =
    QStringLiteral("where documento = :doc and serie = :serie and cod_op = :op and cod_cli = :cli");

ug::Params notaDoCabecalho()
{
    const db::Query& c = cabecalho();
    return {{QStringLiteral("doc"), campo(c, "DOCUMENTO").value()},
            {QStringLiteral("serie"), campo(c, "SERIE_DOC").value()},
            {QStringLiteral("op"), campo(c, "OPERACAO_DOC").value()},
            {QStringLiteral("cli"), campo(c, "COD_CLI").value()}};
}

// An aggregate of the invoice's stored items.
Scaled agregadoItensGravados(const QString& agregado)
{
    return ug::CarregaNumero(agregado, QStringLiteral("acem14it"), kOndeItensDaNota, notaDoCabecalho());
}

// Every column of every stored item of the invoice, as text.
QString itensGravados()
{
    auto q = ug::CriarIbQuery();
    q->setSql(QStringLiteral("select * from acem14it ") + kOndeItensDaNota + QStringLiteral(" order by sequencia"));
    for (const auto& [nome, valor] : notaDoCabecalho())
        q->setParam(nome, valor);
    q->open();
    QStringList linhas;
    for (; !q->eof(); q->next()) {
        QStringList valores;
        for (const db::Field* f : q->fields())
            valores << (f->isNull() ? QStringLiteral("-") : f->asString());
        linhas << valores.join(u'|');
    }
    return linhas.join(u'\n');
}

void formatarValorUnitario(const QString& formato)
{
    db::Field& f = campo(itens(), "VALOR_UNITARIOPRODUTO");
    f.setDisplayFormat(formato);
    f.setEditFormat(formato);
}

struct Coluna {
    const char* campo;
    const char* titulo;  // none: the field's own label
    bool reticencias = false;
    bool somenteLeitura = false;
};

const Coluna kColunas[] = {
    {"CODIGOPRODUTO", "Código ", true},
    {"DESCRICAOPRODUTO", "Descrição", false, true},
    {"MEITCFOP", "Operação", true},
    {"QUNATIDADEPRODUTO", "Qtde."},
    {"VALOR_UNITARIOPRODUTO", "Vlr. Unit."},
    {"ICMS_ITEM", "% ICMS"},
    {"IPI_ITEM", "% IPI"},
    {"DESCONTOPRODUTO", "Desconto"},
    {"VALOR_TOTAL_UNIT", "Vlr. Total"},
    {"TOTAL_IPI_ITEM", "Vlr. IPI"},
};

// The line's checks, in order: a blank field (an amount not above zero) stops
// the items with its message.
struct Verificacao {
    const char* campo;
    const char* mensagem;
};
const Verificacao kVerificacoes[] = {
    {"EMITENTE", "Cliente ou Fornecedor não informado."},
    {"OPERACAO", "Operação não informada."},
    {"FILIAL", "Filial não informada."},
    {"SERIE", "Série não informada."},
    {"DATA_MOV_ENT", "Data Movimento não informada."},
    {"NUMERO_DOCUMENTO", "Documento não informado."},
    {"TIPO_MOVIMENTO_ESC", "Tipo Movimento não informado."},
    {"VALOR_CONTABIL", "Valor Contábil não informado."},
};

void verificarLinha(db::DataSet& linha)
{
    for (const Verificacao& v : kVerificacoes) {
        const db::Field& f = campo(linha, v.campo);
        const bool falta = f.dataType() == db::FieldType::Numeric ? f.asScaled().sign() <= 0
                                                                    : f.isNull() || f.asString().trimmed().isEmpty();
        if (falta)
            ug::MostraAviso(QString::fromUtf8(v.mensagem), true);
    }
}

// Mode "O": the book items the item-level conversion linked to the line's document and group.
void abrirItensLivro(db::DataSet& linha)
{
    db::Query& q = itensLivro();
    q.close();
    q.setSql(QStringLiteral("select lfit.* from alfm20it lfit where lfit.fmnfcodigo = :FMNFCODIGO "
                            "and lfit.fmagrupa = :FMAGRUPA "));
    q.setParam(QStringLiteral("FMNFCODIGO"), campo(linha, "FMNFCODIGO").value());
    q.setParam(QStringLiteral("FMAGRUPA"), campo(linha, "FMAGRUPA").value());
    q.open();
}

// A header from the line, for an invoice that has none. It carries the line's
// model and payer (the book's freight coding is the invoices' FRETE1_2), so a
// later conversion of the invoice, which copies both onto the book, keeps them.
void criarCabecalho(db::DataSet& linha)
{
    db::Field& total = campo(itens(), "VALOR_TOTAL_UNIT");
    total.setDisplayFormat(QString::fromLatin1(ug::kFormatoValor));
    total.setEditFormat(QString::fromLatin1(ug::kFormatoValor));
    db::Query& c = cabecalho();
    c.append();
    const char* const copias[][2] = {
        {"DOCUMENTO", "NUMERO_DOCUMENTO"}, {"LOCAL_DOC", "FILIAL"},         {"SERIE_DOC", "SERIE"},
        {"COD_CLI", "EMITENTE"},          {"OPERACAO_DOC", "OPERACAO"},    {"DATA", "DATA_DOC_FIS"},
        {"ENTRADA_SAIDA", "TIPO_MOVIMENTO_ESC"}, {"TOTAL_DOC", "VALOR_CONTABIL"}, {"TOTAL_ICMS", "VL_ICMS"},
        {"TOTAL_IPI", "VALOR_IPI"},       {"BCI", "BASE_CALCULO"},         {"ICMS_SUBST", "RICMS_SUBSTITUICAO"},
        {"RBCIIPI", "BASE_CALCULO_IPI"},  {"MEMODELO", "FMMODELO"},        {"FRETE1_2", "FMFRETE"},
    };
    for (const auto& [destino, origem] : copias)
        campo(c, destino).setValue(campo(linha, origem).value());
    campo(c, "MEHORA").setValue(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    campo(c, "TOTAL_PRODUTOS")
        .setValue(campo(linha, "VALOR_CONTABIL").asCurrency() - campo(linha, "VALOR_IPI").asCurrency());
    // Posted when the dialog closes with items typed: a dialog only looked at writes nothing.
}

// The other modes: the line's invoice, made from the line when it has none (a
// new header left unposted until the dialog closes).
void abrirNota(db::DataSet& linha)
{
    const QString numero = campo(linha, "NUMERO_DOCUMENTO").asString();
    const QString serie = campo(linha, "SERIE").asString();
    QString operacao = campo(linha, "OPERACAO").asString();
    // A series "01" invoice is found by its number whatever operation issued it.
    if (serie == u"01") {
        const QString daNota = ug::CarregaDado(QStringLiteral("OPERACAO_DOC"), QStringLiteral("ACEM1401"),
                                               QStringLiteral("where SERIE_DOC = '01' and DOCUMENTO = :doc"),
                                               {{QStringLiteral("doc"), numero}});
        if (!daNota.isEmpty())
            operacao = daNota;
    }
    ug::CarregarDocumento(numero, campo(linha, "EMITENTE").asString(), serie, operacao,
                          campo(linha, "FILIAL").asString());
    if (cabecalho().isEmpty())
        criarCabecalho(linha);
}

}  // namespace

TfmLFMovimentoItem::TfmLFMovimentoItem(const QString& modo, db::DataSet& linha)
    : Form(QStringLiteral("fmLFMovimentoItem")), m_modo(modo), m_linha(linha)
{
    setCaption(QStringLiteral("Digitação de Itens do Movimento Fiscal"));
    setPosition(ui::Position::ScreenCenter);
    dsItens.setDataSet(modo == u"O" ? &itensLivro() : &itens());
    dbgdItens = new ui::DbGrid(QStringLiteral("dbgdItens"), this);
    dbgdItens->setDataSource(&dsItens);
    if (modo != u"O")
        for (const Coluna& c : kColunas) {
            ui::GridColumn& col = dbgdItens->addColumn(QString::fromLatin1(c.campo));
            if (c.titulo)
                col.setTitle(QString::fromUtf8(c.titulo));
            if (c.reticencias)
                col.setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
            col.setReadOnly(c.somenteLeitura);
        }
    if (modo == u"O") {
        dbgdItens->setReadOnly(true);
        TitularColunasLivro(itensLivro());  // every field shown, each titled in words
    }
    lbTotalizador = new ui::Label(QStringLiteral("lbTotalizador"), QStringLiteral("Totalizador R$ "), this);
    lbTotal = new ui::Label(QStringLiteral("lbTotal"), QString(), this);
    bbFechar = new ui::Button(QStringLiteral("bbFechar"), QStringLiteral("&Fechar"), this);
    bbFechar->setToolTip(QStringLiteral("Fechar"));
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(lbTotalizador);
    rodape->addWidget(lbTotal);
    rodape->addSpacing(24);
    rodape->addWidget(bbFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgdItens, 1);
    layout->addLayout(rodape);
    resize(780, 360);

    // Esc, the button and the title bar close the dialog alike, by its closing rules.
    bbFechar->OnClick = [this] { Close(); };
    setClosesOnEscape(true);

    if (modo == u"S") {
        setCaption(caption() + QStringLiteral(" (somente leitura)"));
        dsItens.autoEdit = false;
        dbgdItens->setReadOnly(true);
    }
    if (modo == u"O")
        return;
    // An activation that arrives as the dialog goes away must not undo the closing's format.
    OnActivate = [this] {
        if (isVisible())
            formatarValorUnitario(kFormatoQuatroCasas);
    };
    OnShow = [this] { AtualizarTotal(); };
    dbgdItens->OnEditButtonClick = [this] { botaoDaGrade(); };
    OnClose = [this](ui::CloseAction& action) { fechar(action); };
    dsItens.onDataChange = [this](db::DataSource&, db::Field* f) {
        if (!f)
            AtualizarTotal();
    };
    m_itensAoAbrir = itensGravados();
}

void TfmLFMovimentoItem::AtualizarTotal()
{
    if (!itens().isActive() || itens().isEmpty())
        return;
    const Scaled soma = agregadoItensGravados(QStringLiteral("sum(valor_total_unit)"));
    lbTotal->setText(ptbr::formatNumber(soma, QString::fromLatin1(ug::kFormatoValor)));
}

void TfmLFMovimentoItem::botaoDaGrade()
{
    db::DataSet& d = itens();
    const db::Field* f = dbgdItens->selectedField();
    if (!f)
        return;
    if (f->fieldName() == u"CODIGOPRODUTO") {
        ug::ProdutoEscolhido p;
        if (!ug::SelecionaProduto(p))
            return;
        if (!d.isEditing())
            d.edit();
        campo(d, "CODIGOPRODUTO").setText(p.codigo);
        campo(d, "ICMS_ITEM").setValue(p.icms);
        campo(d, "IPI_ITEM").setValue(p.ipi);
        campo(d, "VALOR_UNITARIOPRODUTO").setValue(p.valorUnitario);
        campo(d, "DESCONTOPRODUTO").setValue(p.desconto);
        dbgdItens->setSelectedIndex(2);
        dbgdItens->setFocus();
    } else if (f->fieldName() == u"MEITCFOP") {
        QString operacao, nada1, nada2;
        if (!ug::SelecionaPesquisaGeral(25, operacao, nada1, nada2, QStringLiteral("cod_op")))
            return;
        if (!d.isEditing())
            d.edit();
        campo(d, "MEITCFOP").setValue(operacao);
    }
}

void TfmLFMovimentoItem::fechar(ui::CloseAction& action)
{
    db::Query& d = itens();
    formatarValorUnitario(QString::fromLatin1(ug::kFormatoValorUnitario));
    if (d.isActive() && !d.isEmpty() && campo(d, "CODIGOPRODUTO").asString().trimmed().isEmpty())
        ug::CancelarAlteracoes(d);
    if (m_modo == u"S") {
        ug::CancelarAlteracoes(cabecalho());  // read only: a header made from the line is not kept
        return;
    }
    // A refused save keeps the dialog open on the row, its reason shown.
    if (!ug::SalvarAntesDeFechar(d)) {
        action = ui::CloseAction::None;
        return;
    }
    const bool digitado = itensGravados() != m_itensAoAbrir;
    Scaled soma;
    {
        d.disableControls();
        struct Reativa {
            db::DataSet& d;
            ~Reativa() { d.enableControls(); }
        } reativa{d};
        for (d.first(); !d.eof(); d.next())
            soma += campo(d, "QUNATIDADEPRODUTO").asScaled() * campo(d, "VALOR_UNITARIOPRODUTO").asScaled();
    }
    if (ug::Trunc2Casas(soma) != ug::Trunc2Casas(campo(m_linha, "VALOR_CONTABIL").asScaled()))
        ug::MostraAviso(QStringLiteral("Valor contábil não é compatível com o Valor Total dos Itens!"), false);
    db::Query& c = cabecalho();
    if (!digitado) {
        ug::CancelarAlteracoes(c);  // a header made from the line and never used
    } else {
        // Items typed by hand: the invoice's totals are no longer computed. What
        // the dialog wrote is made durable now, as the book line's own rows are,
        // so the invoice is not left locked against other users.
        if (!c.isEditing())
            c.edit();
        campo(c, "MECALCULOAUTOMATICO").setValue(QStringLiteral("N"));
        c.post();
        ug::dmGlobal->IBTransaction1().commitRetaining();
    }
    d.close();
    c.close();
}

void ItensLFMovimento(db::DataSet& linha)
{
    verificarLinha(linha);
    const QString modo = ug::dmGlobal->ModoLFOperacaoItem();
    if (modo == u"O")
        abrirItensLivro(linha);
    else
        abrirNota(linha);
    TfmLFMovimentoItem dialogo(modo, linha);
    dialogo.ShowModal();
}

}  // namespace ctb::fiscal_books
