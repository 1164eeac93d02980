// The registers' closing summaries: the block walk by CFOP or state, the lists
// by state and CFOP, and the totals printers.
#include "uLFRelatorios64Resumos.h"

#include "DataSet.h"
#include "Query.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosTexto.h"
#include "uLog.h"
#include "uTextos.h"

#include <vector>

namespace ctb::fiscal_reports {

namespace {

const QString DuasCasas = QStringLiteral("###,###,##0.00");
const QString QuatroCasas = QStringLiteral("###,###,##0.0000");
const QString SaidaICMSIPI = QStringLiteral("Livros > Saída > ICMS/IPI");
constexpr int OpcaoQuatroCasas = 5;  // "Base ICMS com 4 decimais"
constexpr int RecuoSubtotal = 8;     // blanks before a subtotal's label

enum class Tipo {
    Texto,      // the trimmed column
    Operacao,   // trimmed OPERACAO " - " trimmed DESC_NATUREZA
    Municipio,  // trimmed MUNICIPIO "/" trimmed UF
    Lugar,      // MUNICIPIO "/" trimmed UF, the whole trimmed
    Valor,      // an amount, right-aligned
    Branco,     // blanks
};

struct Coluna {
    Tipo tipo;
    const char* titulo;
    int largura;
    const char* campo = nullptr;
    const char* chave = nullptr;  // its running total among the window's named totals
    bool direita = false;         // a text right-aligned (the printers' keys)
};

// Which amounts take four decimals.
enum class Casas { Duas, BaseICMS, Todas };

// An amount column of a table: its caption, column and running-total key.
struct Valor {
    const char* titulo;
    const char* campo;
    const char* chave;
};
const Valor ICMSIPI[] = {{"Vlr. Contábil", "VLR_CONTABIL", "Total"}, {"Base ICMS", "ICMS_BC", "ICMS BC"},
                         {"ICMS", "ICMS", "ICMS"},                   {"Isentos ICMS", "ICMS_SENTO", "ICMS NT"},
                         {"Outras ICMS", "ICMS_OUTROS", "ICMS OUT"}, {"Base IPI", "IPI_BC", "IPI BC"},
                         {"IPI", "IPI", "IPI"},                      {"Isentos IPI", "IPI_ISENTO", "IPI NT"},
                         {"Outras IPI", "IPI_OUTRAS", "IPI OUT"}};
const Valor PISCOFINS[] = {{"Vlr. Contábil", "VLR_CONTABIL", "Total"},
                           {"Base PIS", "PIS_BC", "PIS BC"},
                           {"PIS", "PIS", "PIS"},
                           {"Base COFINS", "COFINS_BC", "COFINS BC"},
                           {"COFINS", "COFINS", "COFINS"}};
const Valor ISSQN[] = {{"Vlr. Contábil", "VLR_CONTABIL", nullptr},
                       {"Base ISSQN", "ISSQN_BC", nullptr},
                       {"ISSQN", "ISSQN", nullptr}};

// The leading columns, then the amounts in the given widths; a width of -n
// puts n blanks there, taking no amount.
template <size_t N>
std::vector<Coluna> colunas(std::vector<Coluna> antes, const Valor (&valores)[N], const std::vector<int>& larguras)
{
    size_t v = 0;
    for (const int l : larguras) {
        if (l < 0) {
            antes.push_back({Tipo::Branco, "", -l});
            continue;
        }
        antes.push_back({Tipo::Valor, valores[v].titulo, l, valores[v].campo, valores[v].chave});
        ++v;
    }
    return antes;
}

const std::vector<int> LargurasICMSIPI = {14, 14, 14, 14, 14, 14, 14, 18, 14};
// The assessment by municipality, its totals too: narrower than the books'.
const std::vector<int> LargurasMunicipio = {13, 12, 12, 14, 14, 14, 12, 16, 14};

QString campo(const QString& texto, int largura, bool direita)
{
    return ug::RetornaCampoTamanho(texto, QStringLiteral(" "), largura, direita);
}

// The columns of a query as a layout reads them: found once, before the first
// row, so that a missing one fails whether or not there are rows.
class Leitor {
public:
    // With `partilha` the ICMS amount takes ICMSREM as well.
    Leitor(db::Query& q, const std::vector<Coluna>& colunas, const char* chave, bool partilha)
    {
        q.first();  // a closed query fails here
        for (const Coluna& c : colunas) {
            Campos f;
            switch (c.tipo) {
            case Tipo::Texto:
            case Tipo::Valor:
                f.a = &q.fieldByName(QString::fromLatin1(c.campo));
                if (partilha && c.tipo == Tipo::Valor && qstrcmp(c.campo, "ICMS") == 0)
                    f.b = &q.fieldByName(QStringLiteral("ICMSREM"));
                break;
            case Tipo::Operacao:
                f.a = &q.fieldByName(QStringLiteral("OPERACAO"));
                f.b = &q.fieldByName(QStringLiteral("DESC_NATUREZA"));
                break;
            case Tipo::Municipio:
            case Tipo::Lugar:
                f.a = &q.fieldByName(QStringLiteral("MUNICIPIO"));
                f.b = &q.fieldByName(QStringLiteral("UF"));
                break;
            case Tipo::Branco:
                break;
            }
            m_campos.push_back(f);
        }
        if (chave)
            m_chave = &q.fieldByName(QString::fromLatin1(chave));
    }

    // The block key of the current row, trimmed.
    QString chave() const { return m_chave->asString().trimmed(); }

    QString texto(size_t i, Tipo tipo) const
    {
        const Campos& f = m_campos[i];
        switch (tipo) {
        case Tipo::Operacao:
            return f.a->asString().trimmed() + QStringLiteral(" - ") + f.b->asString().trimmed();
        case Tipo::Municipio:
            return f.a->asString().trimmed() + u'/' + f.b->asString().trimmed();
        case Tipo::Lugar:
            return (f.a->asString() + u'/' + f.b->asString().trimmed()).trimmed();
        default:
            return f.a->asString().trimmed();
        }
    }
    Currency valor(size_t i) const
    {
        const Campos& f = m_campos[i];
        return f.b ? f.a->asCurrency() + f.b->asCurrency() : f.a->asCurrency();
    }

private:
    struct Campos {
        db::Field* a = nullptr;
        db::Field* b = nullptr;
    };
    std::vector<Campos> m_campos;
    db::Field* m_chave = nullptr;
};

QString formato(const Coluna& c, Casas casas)
{
    const bool quatro = casas == Casas::Todas || (casas == Casas::BaseICMS && qstrcmp(c.campo, "ICMS_BC") == 0);
    return quatro ? QuatroCasas : DuasCasas;
}

// A line of the layout, each column's cell from `celula` unless blank.
template <class Celula>
QString linha(const std::vector<Coluna>& colunas, Celula celula)
{
    QString out;
    for (size_t i = 0; i < colunas.size(); ++i)
        out += colunas[i].tipo == Tipo::Branco ? QString(colunas[i].largura, u' ') : celula(i, colunas[i]);
    return out;
}

QString cabecalho(const std::vector<Coluna>& colunas)
{
    return linha(colunas, [](size_t, const Coluna& c) {
        return campo(QString::fromUtf8(c.titulo), c.largura, c.direita || c.tipo == Tipo::Valor);
    });
}

// A row's lines: the first with every column; a text longer than its column
// (an operation's nature, a CFOP's description) goes on at that column in the
// lines below.
QStringList detalhe(const std::vector<Coluna>& colunas, const Leitor& leitor, Casas casas)
{
    std::vector<CampoLinha> campos;
    for (size_t i = 0; i < colunas.size(); ++i) {
        const Coluna& c = colunas[i];
        if (c.tipo == Tipo::Valor)
            campos.push_back(Fixo(TextoValor(leitor.valor(i), formato(c, casas), c.largura)));
        else if (c.tipo == Tipo::Branco)
            campos.push_back({QString(), c.largura});
        else
            campos.push_back({leitor.texto(i, c.tipo), c.largura, true, c.direita});
    }
    return LinhasDosCampos(campos);
}

// Each row of the query, one line each.
void listar(TfmLFRelatorios64& janela, db::Query& q, const std::vector<Coluna>& colunas, Casas casas = Casas::Duas)
{
    const Leitor leitor(q, colunas, nullptr, false);
    for (; !q.eof(); q.next())
        AdicionarRegistro(janela, detalhe(colunas, leitor, casas));
}

// ---- the block walk

// A block's totals, one per amount column: in the window's named totals (each
// addition truncated to cents) or as plain sums.
class Totais {
public:
    Totais(TfmLFRelatorios64& janela, const std::vector<Coluna>& colunas, bool nomeados)
        : m_janela(janela), m_colunas(colunas), m_nomeados(nomeados), m_somas(colunas.size())
    {
    }

    void zerar()
    {
        if (!m_nomeados) {
            std::fill(m_somas.begin(), m_somas.end(), Currency());
            return;
        }
        m_janela.TotalizarRegistros(true, QString(), Currency());
        for (const Coluna& c : m_colunas)
            if (c.tipo == Tipo::Valor)
                m_janela.CriarTotalRegistro(QString::fromUtf8(c.chave));
    }
    void somar(const Leitor& leitor)
    {
        for (size_t i = 0; i < m_colunas.size(); ++i) {
            if (m_colunas[i].tipo != Tipo::Valor)
                continue;
            if (m_nomeados)
                m_janela.TotalizarRegistros(false, QString::fromUtf8(m_colunas[i].chave), leitor.valor(i));
            else
                m_somas[i] += leitor.valor(i);
        }
    }
    Currency total(size_t i) const
    {
        return m_nomeados ? m_janela.RetornaTotalRegistro(QString::fromUtf8(m_colunas[i].chave)) : m_somas[i];
    }

private:
    TfmLFRelatorios64& m_janela;
    const std::vector<Coluna>& m_colunas;
    bool m_nomeados;
    std::vector<Currency> m_somas;
};

struct Resumo {
    const char* chave;   // the column whose runs make the blocks
    const char* rotulo;  // the subtotal's label before the key
    std::vector<Coluna> colunas;
    bool nomeados = false;  // totals in the window's named totals
};

QString subtotal(const Resumo& r, const QString& bloco, const Totais& totais, Casas casas)
{
    return linha(r.colunas, [&](size_t i, const Coluna& c) {
        if (c.tipo == Tipo::Valor)
            return TextoValor(totais.total(i), formato(c, casas), c.largura);
        return QString(RecuoSubtotal, u' ')
               + campo(QString::fromUtf8(r.rotulo) + bloco, c.largura - RecuoSubtotal, false);
    });
}

// A rule, the header, a rule; each row's line and, after each run of rows with
// the same trimmed key, that run's subtotal; a rule. No rows still give one
// subtotal, with no key and zeros.
void MontarResumo(TfmLFRelatorios64& janela, db::Query& q, const Resumo& r, Casas casas, bool partilha)
{
    Totais totais(janela, r.colunas, r.nomeados);
    totais.zerar();
    AdicionarCabecalho(janela, {cabecalho(r.colunas)});
    const Leitor leitor(q, r.colunas, r.chave, partilha);
    QString bloco;
    while (!q.eof()) {
        AdicionarRegistro(janela, detalhe(r.colunas, leitor, casas));
        bloco = leitor.chave();
        totais.somar(leitor);
        q.next();
        if (!q.eof() && leitor.chave() != bloco) {
            Adicionar(janela, subtotal(r, bloco, totais, casas));
            totais.zerar();
        }
    }
    Adicionar(janela, subtotal(r, bloco, totais, casas));
    Adicionar(janela, Regua());
}

// The two ICMS/IPI summaries trace their start and end, and a failure on its way out.
void MontarResumoComRastro(const QString& marca, TfmLFRelatorios64& janela, db::Query& q, const Resumo& r,
                           Casas casas, bool partilha)
{
    ug::Log(marca, QStringLiteral("***INICIO"));
    try {
        MontarResumo(janela, q, r, casas, partilha);
    } catch (const std::exception& e) {
        ug::Log(marca, QStringLiteral(" EXCEPTION --> ") + QString::fromUtf8(e.what()));
        throw;
    }
    ug::Log(marca, QStringLiteral("***FIM"));
}

const Coluna Operacao30{Tipo::Operacao, "Operação", 30};

Resumo ResumoCFOPICMSIPI(bool nomeados)
{
    return {"CFOP", "CFOP: ", colunas({Operacao30}, ICMSIPI, LargurasICMSIPI), nomeados};
}

Resumo ResumoUF(bool nomeados)
{
    return {"UF", "UF: ", colunas({{Tipo::Texto, "UF", 30, "UF"}}, ICMSIPI, LargurasICMSIPI), nomeados};
}

Casas quatroCasas(const ArgumentosLF& a, Casas quais)
{
    return a.contexto.opcao(OpcaoQuatroCasas) ? quais : Casas::Duas;
}

}  // namespace

void MontarRelLivroEntradaResumoCFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a, bool partilha)
{
    MontarResumoComRastro(QStringLiteral("[TfmLFRelatorios64.MontarRelLivroEntradaResumoCFOP]"), janela,
                          a.consulta(1), ResumoCFOPICMSIPI(true), quatroCasas(a, Casas::Todas), partilha);
}

void MontarRelLivroSaidaResumoCFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a, bool partilha)
{
    MontarResumoComRastro(QStringLiteral("[TfmLFRelatorios64.MontarRelLivroSaidaResumoCFOP]"), janela,
                          a.consulta(1), ResumoCFOPICMSIPI(false), quatroCasas(a, Casas::BaseICMS), partilha);
}

void MontarRelLivroEntradaResumoCFOP_PIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    static const Resumo r{"CFOP", "CFOP: ",
                          colunas({{Tipo::Operacao, "Operação", 40}}, PISCOFINS, {16, 16, 16, 16, 16}), true};
    MontarResumo(janela, a.consulta(1), r, Casas::Duas, false);
}

void MontarRelLivroSaidaResumoCFOP_PIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    static const Resumo r{"CFOP", "CFOP: ", colunas({Operacao30}, PISCOFINS, {14, 14, 14, -6, 14, 14})};
    MontarResumo(janela, a.consulta(1), r, Casas::Duas, false);
}

void MontarRelLivroSaidaResumoCFOP_ISSQN(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    static const Resumo r{"CFOP", "CFOP: ", colunas({{Tipo::Operacao, "Operação", 48}}, ISSQN, {14, 14, 14})};
    MontarResumo(janela, a.consulta(1), r, Casas::Duas, false);
}

void MontarRelLivroEntradaResumoUF(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    MontarResumo(janela, a.consulta(2), ResumoUF(true), Casas::Duas, false);
}

void MontarRelLivroSaidaResumoUF(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    MontarResumo(janela, a.consulta(2), ResumoUF(false), Casas::Duas, false);
}

// ---- lists by state and CFOP

namespace {

// A rule, the header, a rule and a line per row.
void MontarLista(TfmLFRelatorios64& janela, db::Query& q, const std::vector<Coluna>& c, Casas casas = Casas::Duas)
{
    AdicionarCabecalho(janela, {cabecalho(c)});
    listar(janela, q, c, casas);
}

std::vector<Coluna> ufCFOP(int uf, int descricao)
{
    return {{Tipo::Texto, "UF", uf, "UF"}, {Tipo::Texto, "Cód. Fiscal", descricao, "CFOP_DESC"}};
}

// The rows between two rules, the first held with the first row; the key's
// column right-aligned.
void totais(TfmLFRelatorios64& janela, db::Query& q, const std::vector<Coluna>& c)
{
    Adicionar(janela, Regua(), Junto::ComSeguinte);
    listar(janela, q, c);
    Adicionar(janela, Regua());
}

Coluna chaveDireita(Tipo tipo, int largura, const char* campo) { return {tipo, "", largura, campo, nullptr, true}; }

const std::vector<Coluna>& PorUFCFOP()
{
    static const std::vector<Coluna> c = colunas(ufCFOP(6, 35), ICMSIPI, LargurasICMSIPI);
    return c;
}

}  // namespace

void MontarRelLivroResumoUF_CFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    const bool saida = a.contexto.relatorio == SaidaICMSIPI;
    MontarLista(janela, a.consulta(3), PorUFCFOP(), saida ? quatroCasas(a, Casas::BaseICMS) : Casas::Duas);
    Imprimir_Totais_por_UF(janela, a.consulta(2));
}

void MontarRelLivroResumoUF_CFOP_PIS_COFINS(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    static const std::vector<Coluna> c = colunas(ufCFOP(10, 35), PISCOFINS, {14, 14, 14, -10, 14, 14});
    MontarLista(janela, a.consulta(3), c);
    Imprimir_Totais_por_UF_PIS_COFINS(janela, a.consulta(2));
}

void MontarRelLivroResumoUF_CFOP_ISSQN(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    static const std::vector<Coluna> c = colunas(ufCFOP(10, 60), ISSQN, {14, 14, 14});
    MontarLista(janela, a.consulta(3), c);
    Imprimir_Totais_por_UF_ISSQN(janela, a.consulta(2));
}

void MontarRelLivroResumoPartilhaUF_CFOP(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    static const std::vector<Coluna> c = {{Tipo::Texto, "UF", 42, "UF"},
                                          {Tipo::Valor, "Vlr. Contábil", 24, "VLR_CONTABIL"},
                                          {Tipo::Valor, "Vlr. ICMS Destinatário", 25, "ICMSDEST"},
                                          {Tipo::Valor, "Vlr. ICMS Remetente", 32, "ICMSREM"},
                                          {Tipo::Valor, "Vlr. ICMS FCP", 21, "ICMSFCP"}};
    MontarLista(janela, a.consulta(1), c);
}

void MontarListaPorLugar(TfmLFRelatorios64& janela, db::Query& porLugarCFOP, bool municipio)
{
    static const std::vector<Coluna> c =
        colunas({{Tipo::Lugar, "Município/UF", 25}, {Tipo::Texto, "Cód. Fiscal", 35, "CFOP_DESC"}}, ICMSIPI,
                LargurasMunicipio);
    MontarLista(janela, porLugarCFOP, municipio ? c : PorUFCFOP());
}

// ---- totals printers

void Imprimir_Totais_por_UF(TfmLFRelatorios64& janela, db::Query& porUF)
{
    static const std::vector<Coluna> c = colunas({chaveDireita(Tipo::Texto, 41, "UF")}, ICMSIPI, LargurasICMSIPI);
    totais(janela, porUF, c);
}

void Imprimir_Totais_por_Municipio(TfmLFRelatorios64& janela, db::Query& porMunicipio)
{
    static const std::vector<Coluna> c =
        colunas({chaveDireita(Tipo::Municipio, 60, nullptr)}, ICMSIPI, LargurasMunicipio);
    totais(janela, porMunicipio, c);
}

void Imprimir_Totais_por_UF_PIS_COFINS(TfmLFRelatorios64& janela, db::Query& porUF)
{
    static const std::vector<Coluna> c =
        colunas({chaveDireita(Tipo::Texto, 45, "UF")}, PISCOFINS, {14, 14, 14, -10, 14, 14});
    totais(janela, porUF, c);
}

void Imprimir_Totais_por_UF_ISSQN(TfmLFRelatorios64& janela, db::Query& porUF)
{
    static const std::vector<Coluna> c = colunas({chaveDireita(Tipo::Texto, 70, "UF")}, ISSQN, {14, 14, 14});
    totais(janela, porUF, c);
}

}  // namespace ctb::fiscal_reports
