// The template view of the fiscal-book report window. The kept statements are
// never changed: each preview rewrites copies of them, so a second preview of
// one search carries the header values of its own moment. Book and page go in
// as numbers the program writes, the period and dates as texts it makes from
// dates; the one typed text, DIRF's book, goes in bound.
#include "uLFRelatorios64Fast.h"

#include "Controls.h"
#include "PtBr.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLFRelatorios64.h"
#include "uLFMarcasFast.h"
#include "uLFRelatorios64Impressao.h"
#include "uLFRelatoriosRotinas.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uStrToInt.h"
#include "udmRelCTB.h"

#include <QScopeGuard>
#include <array>

namespace ctb::fiscal_reports {

namespace {

using Janela = TfmLFRelatorios64;

using namespace marcas;

// DIRF's book edit, bound.
const QString ParamLivro = QStringLiteral("LIVRO_FAST");

// The quotes are doubled on a copy, since replace changes the string it is called on; D'Oeste
// becomes 'D''Oeste', so a quote in the text cannot end the literal early.
QString literal(const QString& texto) { return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\''; }
// Takes SQL text that is already a number, such as 5, and gives cast(5 as integer); nothing is
// quoted or checked here.
QString inteiro(const QString& valor) { return QStringLiteral("cast(%1 as integer)").arg(valor); }

using Coluna = std::pair<QString, const char*>;
// Each column after a comma, so that the text begins with ", ".
QString colunas(std::initializer_list<Coluna> lista)
{
    QString out;
    // With 'N' and RESUF the piece is ", 'N' as RESUF". Both arguments go to one arg call, so a
    // "%2" inside a value is written as it stands and not filled in a second time.
    for (const auto& [valor, nome] : lista)
        out += QStringLiteral(", %1 as %2").arg(valor, QLatin1String(nome));
    return out;
}

// What the rewriting writes, made from the print form's header data, the
// window's dates and options.
struct Valores {
    // A reference, so the options and the book edit are read when a rewriting asks for them, and a
    // Valores must not outlive its window.
    const Janela& janela;
    QString periodo;  // the print form's, as a literal
    QString livro;    // the print form's, as a literal
    // The print form's FormCreate keeps the edit's number less 1, and MostrarModeloFast adds 1
    // again: 5 in edPagina is held as 4 and arrives here as "5".
    QString pagina;   // the whole number of edPagina
    QString datas;    // "dd/mm/yyyy a dd/mm/yyyy", as a literal
    QString livroTexto;  // DIRF's book, bound

    // `item` counts from 0 in cklsOpcoesRel. An index past the end of the list gives 'N' instead
    // of a read out of range, so a report with fewer options can use the same rewriting.
    QString flag(int item) const
    {
        const ui::CheckListBox& opcoes = *janela.cklsOpcoesRel;
        return item < opcoes.count() && opcoes.checked(item) ? QStringLiteral("'S'") : QStringLiteral("'N'");
    }
    // The book edit's whole number: a text that is none stops here, before any statement runs.
    QString livroNumero() const { return QString::number(ug::StrToInt(janela.edLivro->text())); }
    QString cabecalhoLivro() const
    {
        return colunas({{periodo, "Periodo"}, {livro, "Livro"}, {pagina, "Pagina"}});
    }
    // Differs from cabecalhoLivro in the column types: the book becomes char(3) and the page an
    // explicit integer. The aliases are the same.
    QString cabecalhoApuracao() const
    {
        return colunas({{periodo, "Periodo"},
                        {QStringLiteral("cast(%1 as char(3))").arg(livro), "Livro"},
                        {inteiro(pagina), "Pagina"}});
    }
    // Reads from the alias op, which the statement must already join. desc_natureza is not an
    // aggregate, so a grouped statement also needs GrupoNatureza at its group marker.
    QString descricaoCFOP() const { return colunas({{QStringLiteral("op.desc_natureza"), "CFOPDESC"}, {flag(1), "ImpDescCFOP"}}); }
};

// One marker of one kept statement and the text that takes its every place.
struct Troca {
    // Index into the copies, in the order the window keeps the statements; an index with no copy
    // raises the "search again" error.
    int consulta;
    const char* marca;
    QString texto;
};
using Trocas = std::vector<Troca>;

const QString GrupoNatureza = QStringLiteral(", op.desc_natureza ");
// A left join, so a line whose emitente has no partner record stays in the book, with a null name.
const QString JoinFornecedor = QStringLiteral(" left join augc0501 forn on (forn.fcod = alf.emitente) ");
const QString JoinCliente = QStringLiteral(" left join augc0301 cli on (cli.codigo_cliente = alf.emitente) ");

// The ICMS/IPI books: the flags of "Resumo por UF/CFOP", "Mostrar Nome Emitente"
// and "Resumo por Estado", the partner's name with its join.
Trocas livroIcmsIpi(const Valores& v, const char* nome, const QString& join)
{
    // Statement 0 alone is rewritten; 1 to 3 go to the template as kept. The name is put both in
    // the columns and in the grouping, and its alias (forn or cli) must be the one that `join`
    // brings in.
    return {{0, CamposLinha,
             v.cabecalhoLivro()
                 + colunas({{v.flag(3), "RESUF"}, {nome, "EMITNOME"}, {v.flag(4), "IMPNOME"}, {v.flag(0), "RESESTADO"}})},
            {0, JoinFast, join},
            {0, CampoGroup, QStringLiteral(", %1 ").arg(QLatin1String(nome))}};
}

// The PIS/COFINS and ISSQN books: the flags of "Resumo por UF/CFOP" and "Mostrar
// Nome Emitente" at `resumo` and the next item.
Trocas livroPorItem(const Valores& v, int resumo, const char* nome)
{
    // Entry PIS/COFINS passes 1, so options 1 and 2 are read; the two exit books pass 0, so 0 and
    // 1 are read. No join is written here: a statement that lacks the partner table needs its own
    // JoinFast entry, as ISSQN adds.
    return {{0, CamposLinha,
             v.cabecalhoLivro()
                 + colunas({{v.flag(resumo), "RESUF"}, {nome, "EMITNOME"}, {v.flag(resumo + 1), "IMPNOME"}})},
            {0, CampoGroup, QStringLiteral(", %1 ").arg(QLatin1String(nome))}};
}

// The pointers are borrowed; the window keeps ownership, so they hold until its next change of
// these vectors. No kept statements gives an empty list.
std::vector<db::Query*> lista(const Janela::ConsultasFast& consultas)
{
    std::vector<db::Query*> out;
    for (const auto& q : consultas)
        out.push_back(q.get());
    return out;
}

// A key with a template: where its kept statements are, which of them go to
// the template as q1 to q4 (-1: none), and the rewriting.
struct Modelo {
    const char* chave;
    std::vector<db::Query*> (*consultas)(Janela&);
    std::array<int, 4> passa;
    Trocas (*trocas)(const Valores&);
};

constexpr std::array<int, 4> Quatro = {0, 1, 2, 3};
// These keys open with two statements, q1 and q2. The last two places repeat statement 0 as filler
// and are not read by the two-statement opener.
constexpr std::array<int, 4> Apuracao = {0, 1, 0, 0};
constexpr std::array<int, 4> Uma = {0, 0, 0, 0};

// A key added here needs an entry in Aberturas too: without it VisualizarRelatorioFast finds no
// opener and shows nothing, while MostrarModeloFast still returns true.
const std::vector<Modelo>& Modelos()
{
    static const std::vector<Modelo> tabela = {
        {"Livros > Entrada > ICMS/IPI", [](Janela& w) { return lista(w.quFastLivroIcmsIpi); }, Quatro,
         [](const Valores& v) { return livroIcmsIpi(v, "forn.fnome", JoinFornecedor); }},
        {"Livros > Saída > ICMS/IPI", [](Janela& w) { return lista(w.quFastLivroIcmsIpi); }, Quatro,
         [](const Valores& v) { return livroIcmsIpi(v, "cli.nome", JoinCliente); }},
        {"Livros > Entrada > PIS/COFINS", [](Janela& w) { return lista(w.quFastLivroPisCofins); }, Quatro,
         [](const Valores& v) { return livroPorItem(v, 1, "forn.fnome"); }},
        {"Livros > Saída > PIS/COFINS", [](Janela& w) { return lista(w.quFastLivroPisCofins); }, Quatro,
         [](const Valores& v) { return livroPorItem(v, 0, "cli.nome"); }},
        {"Livros > Saída > ISSQN", [](Janela& w) { return lista(w.quFastLivroSaidaIssqn); }, Quatro,
         [](const Valores& v) {
             // The shared rewriting names cli.nome without joining the client table, so the join
             // is added for this book.
             Trocas t = livroPorItem(v, 0, "cli.nome");
             t.push_back({0, JoinFast, JoinCliente});
             return t;
         }},
        {"Apuração > ICMS", [](Janela& w) { return lista(w.quFastApurICMS); }, Apuracao,
         [](const Valores& v) {
             // The same columns go into both statements, so each carries the period, book and page
             // beside the CFOP description.
             const QString campos = v.cabecalhoApuracao() + v.descricaoCFOP();
             return Trocas{{0, CamposLinha, campos},
                           {0, CampoGroup, GrupoNatureza},
                           {1, CamposLinha, campos},
                           {1, CampoGroup, GrupoNatureza}};
         }},
        {"Apuração > IPI", [](Janela& w) { return lista(w.quFastApurIPI); }, Apuracao,
         [](const Valores& v) {
             // Unlike ICMS, the header columns go into statement 0 alone; statement 1 gets just
             // the CFOP description and its flag.
             return Trocas{{0, CamposLinha, v.cabecalhoApuracao() + v.descricaoCFOP()},
                           {0, CampoGroup, GrupoNatureza},
                           {1, CamposLinha, v.descricaoCFOP()},
                           {1, CampoGroup, GrupoNatureza}};
         }},
        {"Apuração > PIS/COFINS", [](Janela& w) { return lista(w.quFastApurPisCofins); }, Apuracao,
         [](const Valores& v) { return Trocas{{0, CamposLinha, v.cabecalhoApuracao()}}; }},
        {"Consolidação > PIS/COFINS por CST", [](Janela& w) { return lista(w.quFastConsolidacao); }, Uma,
         [](const Valores& v) {
             return Trocas{
                 {0, CamposLinha, colunas({{v.periodo, "Periodo"}, {v.livro, "Livro"}, {inteiro(v.pagina), "Pagina"}})}};
         }},
        {"Apuração > Apuração por Estado", [](Janela& w) { return lista(w.quFastPorEstado); }, Quatro,
         [](const Valores& v) {
             return Trocas{{0, CamposBloco,
                            colunas({{v.datas, "PERIODO"}, {v.livroNumero(), "LIVRO"}, {inteiro(v.pagina), "PAGINA"}})}};
         }},
        {"Apuração > Apuração por Município", [](Janela& w) { return lista(w.quFastPorMunicipio); }, Quatro,
         [](const Valores& v) {
             return Trocas{{0, CamposBloco,
                            colunas({{v.datas, "PERIODO"},
                                     {inteiro(v.livroNumero()), "LIVRO"},
                                     {inteiro(v.pagina), "PAGINA"}})}};
         }},
        {"Outros > DIRF", [](Janela& w) { return std::vector<db::Query*>{w.quFastDIRF.get()}; }, Uma,
         [](const Valores& v) {
             // The cast gives the parameter a type and a length, which it lacks when it stands
             // alone in a select list. The length follows the text: "12" gives varchar(2), and an
             // empty book gives varchar(1), since a length of 0 is not valid.
             const QString livro = QStringLiteral("cast(:%1 as varchar(%2))")
                                       .arg(ParamLivro)
                                       .arg(std::max<qsizetype>(1, v.livroTexto.size()));
             return Trocas{{0, CamposCabecalho,
                            colunas({{v.periodo, "sPERIODO"}, {livro, "sLIVRO"}, {v.pagina, "iPAGINA"}})}};
         }},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", [](Janela&) { return std::vector<db::Query*>{}; },
         {-1, -1, -1, -1}, [](const Valores&) { return Trocas{}; }},
    };
    return tabela;
}

const Modelo* modeloDe(const QString& relatorio)
{
    for (const Modelo& m : Modelos())
        if (relatorio == QString::fromUtf8(m.chave))
            return &m;
    return nullptr;
}

QString data(const QDate& d) { return ptbr::formatDate(d, QStringLiteral("dd/mm/yyyy")); }

using Consultas = std::array<db::Query*, 4>;

// Turns a missing statement into an error that tells the user to search again, so callers can use
// the result without a null check.
db::Query& consulta(db::Query* q, const QString& relatorio)
{
    if (!q)
        throw db::DataSetError(
            QStringLiteral("Consultas do relatório \"%1\" não encontradas: pesquise o relatório novamente.").arg(relatorio));
    return *q;
}

using DeQuatro = void (frame::TdmRelCTB::*)(const db::Query&, const db::Query&, const db::Query&, const db::Query&);
using DeDuas = void (frame::TdmRelCTB::*)(const db::Query&, const db::Query&);
using Outra = void (*)(frame::TdmRelCTB&, Janela&, const Consultas&, const QString&);

// The opener of each key, compared exactly: one of four statements, of two, or another call.
struct Abertura {
    // Each entry sets exactly one of the three openers. abrir tests quatro, then duas, and calls
    // outra without a test, so an entry with none set would call a null pointer.
    const char* chave;
    DeQuatro quatro = nullptr;
    DeDuas duas = nullptr;
    Outra outra = nullptr;
};

const Abertura Aberturas[] = {
    {"Outros > DIRF", nullptr, nullptr,
     [](frame::TdmRelCTB& dm, Janela& w, const Consultas& q, const QString& r) {
         // The two totals statements come straight from the window, neither copied nor rewritten;
         // the period, book and page travel in q[0] alone.
         dm.AbreFrCPLF_DIRF(consulta(q[0], r), consulta(w.quFastDIRFTotEnt.get(), r),
                            consulta(w.quFastDIRFTotSai.get(), r));
     }},
    {"Consolidação > PIS/COFINS por CST", nullptr, nullptr,
     [](frame::TdmRelCTB& dm, Janela&, const Consultas& q, const QString& r) {
         dm.AbreFrLFConsPisCofinsPorCST(consulta(q[0], r));
     }},
    {"Apuração > Apuração por Município", &frame::TdmRelCTB::AbreFrLFApurPorMunic},
    {"Apuração > Apuração por Estado", &frame::TdmRelCTB::AbreFrLFApurPorUF},
    {"Apuração > Adjudicação de Crédito de ICMS por Subst.", nullptr, nullptr,
     [](frame::TdmRelCTB& dm, Janela&, const Consultas&, const QString&) { dm.AbreFrLFAdjCredICMS(); }},
    {"Apuração > PIS/COFINS", nullptr, &frame::TdmRelCTB::AbreFrxApurPisCofins},
    {"Apuração > IPI", nullptr, &frame::TdmRelCTB::AbreFrxApurIPI},
    {"Apuração > ICMS", nullptr, &frame::TdmRelCTB::AbreFrxApurICMS},
    {"Livros > Saída > ISSQN", &frame::TdmRelCTB::AbreFrxLFSaidaIssqn},
    {"Livros > Saída > PIS/COFINS", &frame::TdmRelCTB::AbreFrxLFSaidaPisCofins},
    {"Livros > Saída > ICMS/IPI", &frame::TdmRelCTB::AbreFrxLFSaidaIcmsIpi},
    {"Livros > Entrada > PIS/COFINS", &frame::TdmRelCTB::AbreFrxLFEntradaPisCofins},
    {"Livros > Entrada > ICMS/IPI", &frame::TdmRelCTB::AbreFrxLFEntradaIcmsIpi},
};

void abrir(const Abertura& a, frame::TdmRelCTB& dm, Janela& w, const Consultas& q, const QString& r)
{
    // consulta checks each statement before the opener is entered, so a missing one raises the
    // error with no template half opened.
    if (a.quatro)
        (dm.*a.quatro)(consulta(q[0], r), consulta(q[1], r), consulta(q[2], r), consulta(q[3], r));
    else if (a.duas)
        (dm.*a.duas)(consulta(q[0], r), consulta(q[1], r));
    else
        a.outra(dm, w, q, r);
}

}  // namespace

bool MostrarModeloFast(TfmLFRelatorios64& janela, const TfmLFRelatorios64Impressao& impressao,
                       const QString& relatorio)
{
    // Looked up before any edit or date is read, so a key without a template returns false
    // untouched.
    const Modelo* modelo = modeloDe(relatorio);
    if (!modelo)
        return false;
    // The values follow the field order of Valores. The print form's book goes in twice: quoted as
    // a literal for most keys, and raw at the end for DIRF's parameter.
    const Valores valores{janela,
                          literal(impressao.sPeriodo),
                          literal(impressao.sLivro),
                          QString::number(impressao.iPagina + 1),
                          literal(data(janela.deDataDe->date().value_or(QDate())) + QStringLiteral(" a ")
                                  + data(janela.deDataAte->date().value_or(QDate()))),
                          impressao.sLivro};
    // Made before any copy, so a book that is not a whole number stops the by-state and
    // by-municipality keys here.
    const Trocas trocas = modelo->trocas(valores);

    // Copies, with their bound values, of the kept statements.
    std::vector<std::unique_ptr<db::Query>> copias;
    // The copies belong to this function and last until the template view has returned. A null
    // kept statement raises the error on its turn.
    for (db::Query* q : modelo->consultas(janela)) {
        copias.push_back(ug::CriarIbQuery());
        copias.back()->copyFrom(consulta(q, relatorio));
    }
    // A search that stopped before keeping them all leaves fewer.
    const auto copia = [&](int i) -> db::Query* {
        // With two kept statements, asking for index 2 fails the test and goes to
        // consulta(nullptr), which throws; the address is never used.
        return i < int(copias.size()) ? copias[i].get() : &consulta(nullptr, relatorio);
    };
    for (const Troca& t : trocas) {
        db::Query& q = *copia(t.consulta);
        // Replaces every place of the marker in this copy. A marker the text does not hold leaves
        // it as it was.
        q.setSql(QString(q.sql()).replace(QLatin1String(t.marca), t.texto));
    }
    // Runs after the rewriting because the parameter enters the text with DIRF's header columns;
    // copies without it are skipped.
    for (auto& q : copias)
        if (q->paramNames().contains(ParamLivro, Qt::CaseInsensitive))
            q->setParam(ParamLivro, valores.livroTexto);

    Consultas q{};
    // Places may share one copy: {0, 0, 0, 0} hands the same query four times. -1 must not reach
    // copia, since the key that uses it has no copies and would raise the error.
    for (std::size_t i = 0; i < q.size(); ++i)
        q[i] = modelo->passa[i] < 0 ? nullptr : copia(modelo->passa[i]);
    janela.VisualizarRelatorioFast(q[0], q[1], q[2], q[3], relatorio);
    return true;
}

void RegistrarVisualizadorFast() { RegistrarVisualizadorFastLF(MostrarModeloFast); }

void TfmLFRelatorios64::VisualizarRelatorioFast(db::Query* q1, db::Query* q2, db::Query* q3, db::Query* q4,
                                                const QString& relatorio)
{
    // Set before the module is made, so it runs on every way out. It also frees a module that
    // already existed, such as one a search filled, which is why the assessment rows are kept in
    // the window.
    const auto liberar = qScopeGuard([] {
        delete frame::dmRelCTB;
        frame::dmRelCTB = nullptr;
    });
    if (!frame::dmRelCTB)
        frame::dmRelCTB = new frame::TdmRelCTB();
    frame::TdmRelCTB& dm = *frame::dmRelCTB;

    // The assessment rows of the last search, whatever an earlier preview freed.
    const std::vector<db::ClientDataSet*> dados = dm.DadosConstrutores();
    // Datasets and kept copies are matched by position, so DadosConstrutores must give the same
    // order here as in GuardarDadosApuracao.
    for (std::size_t i = 0; i < dados.size(); ++i) {
        db::ClientDataSet& d = *dados[i];
        if (!d.isActive())
            d.createDataSet();
        ug::CancelarAlteracoes(d);
        d.emptyDataSet();
        // No kept copy, or one whose source was closed at the end of the search, leaves this
        // dataset open and empty.
        if (i < m_dadosApuracao.size() && m_dadosApuracao[i]->isActive())
            d.copyRowsFrom(*m_dadosApuracao[i]);
    }

    const Consultas consultas{q1, q2, q3, q4};
    // Reached after the datasets are filled, so an opener finds the assessment rows in place.
    for (const Abertura& a : Aberturas)
        if (relatorio == QString::fromUtf8(a.chave)) {
            abrir(a, dm, *this, consultas, relatorio);
            return;
        }
}

void TfmLFRelatorios64::GuardarDadosApuracao()
{
    // Cleared before the module is tested, so a search that made no module does not leave the rows
    // of an earlier one.
    m_dadosApuracao.clear();
    if (!frame::dmRelCTB)
        return;
    for (db::ClientDataSet* origem : frame::dmRelCTB->DadosConstrutores()) {
        auto copia = std::make_unique<db::ClientDataSet>();
        if (origem->isActive()) {
            // The fields are defined before createDataSet, which builds the table from them; the
            // rows can be copied only after that.
            for (const db::Field* f : origem->fields())
                copia->addField(f->fieldName(), f->dataType(), f->size(), f->scale());
            copia->createDataSet();
            copia->copyRowsFrom(*origem);
        }
        // A closed source still adds an inactive copy, so later positions do not shift: if the
        // second of three is closed, the third stays at index 2.
        m_dadosApuracao.push_back(std::move(copia));
    }
}

}  // namespace ctb::fiscal_reports
