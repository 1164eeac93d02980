#include "uPesquisaGeral.h"

#include "Controls.h"
#include "DbError.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uPesquisa.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ug {

namespace {

struct Coluna {
    const char* field;
    const char* title;
    int width;
};

// One entry per kind: a later register is one more entry.
struct Tipo {
    int kind;
    const char* caption;
    const char* select;  // columns and table, without WHERE or ORDER BY
    const char* code;    // the code column a typed number matches
    const char* text;    // the text column a typed text is searched in
    const char* order;
    std::vector<Coluna> columns;
    // The only rows the kind lists (the active company's, say), with its values
    // bound; null: every row.
    Filtro (*fixed)() = nullptr;
    // The code is text: any typed text is also compared with it whole.
    bool codeText = false;
};

Filtro empresaAtiva()
{
    return {QStringLiteral("PACODIGO = :pEmpresaAtiva"), {{QStringLiteral("pEmpresaAtiva"), dmGlobal->iEmpresaAtiva}}};
}

// The situations an assessment may take.
Filtro situacoesApuracao() { return {QStringLiteral("ASID = 'B'"), {}}; }

const std::vector<Tipo>& tipos()
{
    static const std::vector<Tipo> t = {
        {5, "Pesquisa de Fornecedores", "select FCOD, FNOME, FCNPJ_CIC, FCIDADE, FUF from AUGC0501", "FCOD", "FNOME",
         "FNOME",
         {{"FCOD", "Código", 60}, {"FNOME", "Nome", 300}, {"FCNPJ_CIC", "CNPJ/CPF", 120}, {"FCIDADE", "Cidade", 150},
          {"FUF", "UF", 30}},
         nullptr, true},
        {20, "Pesquisa de Centros de Custo", "select CCCODIGO, CCDESCRICAO from AUGC19CC", "CCCODIGO", "CCDESCRICAO",
         "CCCODIGO", {{"CCCODIGO", "Código", 80}, {"CCDESCRICAO", "Descrição", 300}}},
        {23, "Pesquisa de Bancos", "select CODIGO_BANCO, NOME_BANCO, COD_AGENCIA, NUMERO_CONTA_CORRENTE from AUGC0901",
         "CODIGO_BANCO", "NOME_BANCO", "CODIGO_BANCO",
         {{"CODIGO_BANCO", "Código", 50}, {"NOME_BANCO", "Nome", 250}, {"COD_AGENCIA", "Agência", 60},
          {"NUMERO_CONTA_CORRENTE", "Conta Corrente", 100}},
         nullptr, true},
        {25, "Pesquisa de Operações", "select COD_OP, DESC_OP_NF, DESC_NATUREZA, TIPO_OP from AFVC0901", "COD_OP",
         "DESC_OP_NF", "COD_OP",
         {{"COD_OP", "Operação", 60}, {"DESC_OP_NF", "Descrição", 250}, {"DESC_NATUREZA", "Natureza", 250},
          {"TIPO_OP", "Tipo", 40}},
         nullptr, true},
        {31, "Pesquisa de Contas do Fluxo de Caixa", "select CONTA, DESCRICAO, TIPO_CONTA from ACXC9001", "CONTA",
         "DESCRICAO", "CONTA", {{"CONTA", "Conta", 60}, {"DESCRICAO", "Descrição", 300}, {"TIPO_CONTA", "Tipo", 40}},
         nullptr, true},
        {33, "Pesquisa de Históricos Padrão", "select HCCODIGO, HCDESCRICAO, HCTIPO, PCCODIGO from ACBC16HC",
         "HCCODIGO", "HCDESCRICAO", "HCCODIGO",
         {{"HCCODIGO", "Código", 70}, {"HCDESCRICAO", "Descrição", 400}, {"HCTIPO", "Tipo", 50}}},
        {34, "Pesquisa do Plano de Contas", "select PCCODIGO, PCDESCRICAO, PCORDENACAO, PCTIPO from ACBC15PC",
         "PCCODIGO", "PCDESCRICAO", "PCCODIGO",
         {{"PCCODIGO", "Conta", 70}, {"PCDESCRICAO", "Descrição", 300}, {"PCORDENACAO", "Classificação", 100},
          {"PCTIPO", "Tipo", 40}},
         &empresaAtiva},
        {75, "Pesquisa de Lançamentos DCTF",
         "select EDCODIGO, EDTIPO, EDDATA, EDGRUPO, EDRECEITACODIGO, EDNUMREFERENCIA, EDVALOR, LCSEQUENCIA "
         "from ALFM22ED",
         "EDCODIGO", "EDNUMREFERENCIA", "EDCODIGO",
         {{"EDCODIGO", "Código", 70}, {"EDDATA", "Data", 80}, {"EDGRUPO", "Grupo", 50},
          {"EDRECEITACODIGO", "Código Receita", 90}, {"EDNUMREFERENCIA", "Número Referência", 150},
          {"EDVALOR", "Valor", 100}},
         &empresaAtiva},
        {93, "Pesquisa de Empresas", "select PACODIGO, PAEMPRAZAO, PAEMPCNPJ, PAEMPCIDADE, PAEMPUF from AUGC01PA",
         "PACODIGO", "PAEMPRAZAO", "PACODIGO",
         {{"PACODIGO", "Código", 60}, {"PAEMPRAZAO", "Razão Social", 300}, {"PAEMPCNPJ", "CNPJ", 120},
          {"PAEMPCIDADE", "Cidade", 150}, {"PAEMPUF", "UF", 30}}},
        {99, "Pesquisa de Impostos", "select IMCODIGO, IMDESCRICAO, IMALIQUOTA, IMTIPOID from ALFC30IM", "IMCODIGO",
         "IMDESCRICAO", "IMCODIGO",
         {{"IMCODIGO", "Código", 60}, {"IMDESCRICAO", "Descrição", 250}, {"IMALIQUOTA", "Alíquota %", 70},
          {"IMTIPOID", "Tipo", 40}}},
        {141, "Pesquisa de Fatos Contábeis", "select DLPASEQUENCIA, DLPACODHISTFATO, DLPADESCFATO from ACBC01DLPA",
         "DLPASEQUENCIA", "DLPADESCFATO", "DLPASEQUENCIA",
         {{"DLPASEQUENCIA", "Sequência", 70}, {"DLPACODHISTFATO", "Cód. Fato", 100}, {"DLPADESCFATO", "Descrição", 300}}},
        {142, "Pesquisa de Demonstrações DLPA",
         "select dl.DLSEQUENCIA, dl.DLPERIODO, dl.PCCODIGO, pc.PCDESCRICAO, dl.DLINDDLPADMPL, dl.PACODIGO "
         "from ACBM01DLPA dl left join ACBC15PC pc on pc.PACODIGO = dl.PACODIGO and pc.PCCODIGO = dl.PCCODIGO",
         "dl.DLSEQUENCIA", "pc.PCDESCRICAO", "dl.DLSEQUENCIA",
         {{"DLSEQUENCIA", "Sequência", 70}, {"DLPERIODO", "Período", 80}, {"PCCODIGO", "Conta", 70},
          {"PCDESCRICAO", "Descrição", 250}, {"DLINDDLPADMPL", "DLPA/DMPL", 60}, {"PACODIGO", "Empresa", 60}}},
        {95, "Pesquisa de Apurações de Impostos",
         "select APCODIGO, APDATA_INICIO, APDATA_FIM, APFILIAL, IMCODIGO, ASCODIGO, NUMERO_DOCUMENTO from ALFM20AP",
         "APCODIGO", "NUMERO_DOCUMENTO", "APCODIGO",
         {{"APCODIGO", "Código", 60}, {"APDATA_INICIO", "Período Inicial", 90}, {"APDATA_FIM", "Período Final", 90},
          {"APFILIAL", "Filial", 40}, {"IMCODIGO", "Imposto", 60}, {"ASCODIGO", "Situação", 60},
          {"NUMERO_DOCUMENTO", "Contas a Pagar", 90}}},
        {130, "Pesquisa de Situações de Apuração", "select ASCODIGO, ASDESCRICAO, ASTIPO from AATC01AS", "ASCODIGO",
         "ASDESCRICAO", "ASCODIGO", {{"ASCODIGO", "Código", 60}, {"ASDESCRICAO", "Descrição", 250}, {"ASTIPO", "Tipo", 40}},
         &situacoesApuracao},
        {12, "Pesquisa de Mensagens", "select CODIGO, DESCRICAO, MENSAGEM_1 from ALFC2601", "CODIGO", "DESCRICAO",
         "CODIGO", {{"CODIGO", "Código", 50}, {"DESCRICAO", "Descrição", 250}, {"MENSAGEM_1", "Mensagem", 300}},
         nullptr, true},
        {13, "Pesquisa de Tabela de Vencimento", "select CODIGO, DESCRICAO, QUANTAS_VEZES from AFVT0101", "CODIGO",
         "DESCRICAO", "CODIGO",
         {{"CODIGO", "Código", 50}, {"DESCRICAO", "Descrição", 250}, {"QUANTAS_VEZES", "Parcelas", 60}}, nullptr,
         true},
        {24, "Pesquisa de Natureza de Operação (CFOP)",
         "select CODIGO_OPERACAO, DESCRICAO, ENTRADA_SAIDA from ALFC2101", "CODIGO_OPERACAO", "DESCRICAO",
         "CODIGO_OPERACAO",
         {{"CODIGO_OPERACAO", "CFOP", 60}, {"DESCRICAO", "Descrição", 300}, {"ENTRADA_SAIDA", "E/S", 40}}, nullptr,
         true},
        {26, "Pesquisa de Classificação Fiscal", "select CODIGO, NUMERO_CF, DESCRICAO_CF, NCNTCODIGO from AFVC1201", "CODIGO",
         "NUMERO_CF || ' ' || coalesce(DESCRICAO_CF, '')", "CODIGO",
         {{"CODIGO", "Código", 60}, {"NUMERO_CF", "Classificação", 100}, {"DESCRICAO_CF", "Descrição", 300}}},
        {17, "Pesquisa de Convênios da GNRE por Classificação Fiscal",
         "select re.RECODIGO, re.RECODIGO_CF, cf.NUMERO_CF, re.REESTADO, re.RECONVENIO from AFVC12RECGNRE re "
         "left join AFVC1201 cf on cf.CODIGO = re.RECODIGO_CF",
         "re.RECODIGO", "coalesce(cf.NUMERO_CF, '') || ' ' || coalesce(re.REESTADO, '') || ' ' || coalesce(re.RECONVENIO, '')",
         "re.RECODIGO",
         {{"RECODIGO", "Código", 60}, {"RECODIGO_CF", "Código C.F.", 70}, {"NUMERO_CF", "Classificação", 100},
          {"REESTADO", "UF", 40}, {"RECONVENIO", "Convênio GNRE", 200}}},
        {114, "Pesquisa de Códigos Monofásicos",
         "select NCNTCODIGO, NCNTCODIGOSPED, NCNTDESCRICAO, NCNTNCM from ACEC16NCNT", "NCNTCODIGO",
         "coalesce(NCNTCODIGOSPED, '') || ' ' || coalesce(NCNTDESCRICAO, '')", "NCNTCODIGO",
         {{"NCNTCODIGO", "Código", 60}, {"NCNTCODIGOSPED", "Cód.SPED", 80}, {"NCNTDESCRICAO", "Descrição", 300},
          {"NCNTNCM", "NCM", 80}}},
    };
    return t;
}

// Products: a search of their own, not a kind of the table.
const Tipo& produtos()
{
    static const Tipo t = {0, "Pesquisa de Produtos",
                           "select CODIGO, DESCRICAO, UNIDADE_MEDIDA, PERCENTUAL_ICMS, AIQ_IPI from ACEC1101", "CODIGO",
                           "DESCRICAO", "DESCRICAO",
                           {{"CODIGO", "Código", 90}, {"DESCRICAO", "Descrição", 300}, {"UNIDADE_MEDIDA", "Unid.", 40},
                            {"PERCENTUAL_ICMS", "% ICMS", 60}, {"AIQ_IPI", "% IPI", 60}},
                           nullptr, true};
    return t;
}

// Clients: a search of their own, as suppliers have kind 5.
const Tipo& clientes()
{
    static const Tipo t = {0, "Pesquisa de Clientes",
                           "select CODIGO_CLIENTE, NOME, CGC_CNPJ, CIDADE, ESTADO from AUGC0301", "CODIGO_CLIENTE", "NOME",
                           "NOME",
                           {{"CODIGO_CLIENTE", "Código", 60}, {"NOME", "Nome", 300}, {"CGC_CNPJ", "CNPJ/CPF", 120},
                            {"CIDADE", "Cidade", 150}, {"ESTADO", "UF", 30}},
                           nullptr, true};
    return t;
}

}  // namespace

DownIntoGrid::DownIntoGrid(QWidget* edit, QWidget* grid) : QObject(edit), m_grid(grid) { edit->installEventFilter(this); }

bool DownIntoGrid::eventFilter(QObject*, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down) {
        m_grid->setFocus();
        return true;
    }
    return false;
}

void TeclasPesquisa(ctb::ui::Form& form, QWidget& grid, std::function<void()> confirmar)
{
    form.setKeyPreview(true);
    form.OnKeyDown = [&form, &grid, confirmar = std::move(confirmar)](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            key = 0;
            form.setModalResult(ctb::ui::ModalResult::Cancel);
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid.hasFocus()) {
            key = 0;
            confirmar();
        }
    };
}

namespace {

class TfmPesquisaGeral : public ctb::ui::Form {
public:
    explicit TfmPesquisaGeral(const Tipo& tipo)
        : Form(QStringLiteral("fmPesquisaGeral")), m_tipo(tipo), m_query(dmGlobal->Database1, QStringLiteral("quPesquisaGeral"))
    {
        setCaption(QString::fromUtf8(tipo.caption));
        setKeyPreview(true);
        edFiltro = new ctb::ui::Edit(QStringLiteral("edFiltro"), this);
        edFiltro->setMaxLength(100);
        dbgdPesquisa = new ctb::ui::DbGrid(QStringLiteral("dbgdPesquisa"), this);
        dbgdPesquisa->setReadOnly(true);
        dbgdPesquisa->setRowSelect(true);
        m_source.setDataSet(&m_query);
        dbgdPesquisa->setDataSource(&m_source);
        for (const auto& c : tipo.columns) {
            auto& col = dbgdPesquisa->addColumn(QString::fromLatin1(c.field));
            col.setTitle(QString::fromUtf8(c.title));
            col.setWidth(c.width);
        }
        AnexarPuPesq(*dbgdPesquisa);
        auto* ok = new ctb::ui::Button(QStringLiteral("btOK"), QStringLiteral("&OK"), this);
        auto* cancel = new ctb::ui::Button(QStringLiteral("btCancelar"), QStringLiteral("&Cancelar"), this);
        ok->setModalResult(ctb::ui::ModalResult::Ok);
        cancel->setModalResult(ctb::ui::ModalResult::Cancel);

        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("Filtro:"), this));
        top->addWidget(edFiltro);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(dbgdPesquisa);
        layout->addLayout(buttons);
        resize(640, 420);

        edFiltro->OnChange = [this] { filtrar(); };
        new DownIntoGrid(edFiltro, dbgdPesquisa);
        dbgdPesquisa->OnDblClick = [this] { confirmar(); };
        dbgdPesquisa->OnTitleClick = [this](int column) { OrdenarPorColuna(*dbgdPesquisa, column); };
        TeclasPesquisa(*this, *dbgdPesquisa, [this] { confirmar(); });
        filtrar();
    }

    ctb::db::Query& query() { return m_query; }
    ctb::ui::Edit* edFiltro;
    ctb::ui::DbGrid* dbgdPesquisa;

private:
    // The kind's own condition and the typed one, each whole in parentheses, so
    // that a typed text never widens what the kind lists.
    void filtrar()
    {
        const QString typed = edFiltro->text().trimmed();
        QStringList where;
        ctb::db::Params params;
        if (m_tipo.fixed) {
            const Filtro fixed = m_tipo.fixed();
            where << u'(' + fixed.sql + u')';
            params = fixed.params;
        }
        if (!typed.isEmpty()) {
            const QString code = QString::fromLatin1(m_tipo.code);
            QStringList any;
            bool number = false;
            const qint64 value = typed.toLongLong(&number);
            if (m_tipo.codeText) {
                any << code + QStringLiteral(" = cast(:codigo as varchar(100))");
                params.emplace_back(QStringLiteral("codigo"), typed);
            } else if (number && value >= 0 && value <= std::numeric_limits<qint32>::max()) {
                any << code + QStringLiteral(" = :codigo");
                params.emplace_back(QStringLiteral("codigo"), value);
            }
            any << QStringLiteral("upper(%1) like upper(cast(:texto as varchar(120)))")
                       .arg(QString::fromLatin1(m_tipo.text));
            params.emplace_back(QStringLiteral("texto"), u'%' + typed + u'%');
            where << u'(' + any.join(QStringLiteral(" or ")) + u')';
        }
        QString sql = QString::fromLatin1(m_tipo.select);
        if (!where.isEmpty())
            sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
        sql += QStringLiteral(" order by ") + QString::fromLatin1(m_tipo.order);
        m_query.setSql(sql);
        for (const auto& [name, value] : params)
            m_query.setParam(name, value);
        m_query.open();
    }

    void confirmar()
    {
        if (m_query.isActive() && !m_query.isEmpty())
            setModalResult(ctb::ui::ModalResult::Ok);
    }

    const Tipo& m_tipo;
    ctb::db::Query m_query;
    ctb::db::DataSource m_source;
};

}  // namespace

bool SelecionaPesquisaGeral(int kind, QString& result1, QString& result2, QString& result3, const QString& field1,
                            const QString& field2, const QString& field3)
{
    const Tipo* tipo = nullptr;
    for (const auto& t : tipos())
        if (t.kind == kind)
            tipo = &t;
    if (!tipo)
        throw ctb::db::UsageError("lookup kind not configured: " + std::to_string(kind));
    TfmPesquisaGeral form(*tipo);
    if (form.ShowModal() != ctb::ui::ModalResult::Ok || !form.query().isActive() || form.query().isEmpty())
        return false;
    auto read = [&](const QString& field, QString& result) {
        if (!field.isEmpty())
            result = form.query().fieldByName(field).asString();
    };
    read(field1, result1);
    read(field2, result2);
    read(field3, result3);
    return true;
}

bool SelecionaProduto(ProdutoEscolhido& produto)
{
    TfmPesquisaGeral form(produtos());
    ctb::db::Query& q = form.query();
    if (form.ShowModal() != ctb::ui::ModalResult::Ok || !q.isActive() || q.isEmpty())
        return false;
    produto = {q.fieldByName(QStringLiteral("CODIGO")).asString(), q.fieldByName(QStringLiteral("PERCENTUAL_ICMS")).asCurrency(),
               q.fieldByName(QStringLiteral("AIQ_IPI")).asCurrency(), ctb::Currency(), ctb::Currency()};
    return true;
}

bool SelecionaFornecedor(QString& codigo, QString& nome, bool)
{
    QString unused;
    return SelecionaPesquisaGeral(5, codigo, nome, unused, QStringLiteral("FCOD"), QStringLiteral("FNOME"));
}

bool SelecionaCliente(QString& codigo, QString& nome)
{
    TfmPesquisaGeral form(clientes());
    ctb::db::Query& q = form.query();
    if (form.ShowModal() != ctb::ui::ModalResult::Ok || !q.isActive() || q.isEmpty())
        return false;
    codigo = q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asString();
    nome = q.fieldByName(QStringLiteral("NOME")).asString();
    return true;
}

}  // namespace ug
