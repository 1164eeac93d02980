/*
 * Declares the columns of the statement datasets and does the work on their rows that the
 * generators share: emptying, finding parents, adding children into parents, summing lettered
 * rows, marking skips and filtering by the user's selection. The functions pass data through the
 * datasets themselves, so row order, cursor and filter are shared state. CalcularSaldosContas
 * needs parents ahead of their children and erases the filter, so the selection of
 * AplicarFiltrosRelatorios has to come after it. RetornaValorLetra borrows the filter and the
 * cursor and puts both back.
 */
#include "uCTBRelatoriosNovosLinhas.h"
#include "uCTBRelatoriosNovosListagens.h"

#include "Abort.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <unordered_map>

namespace ctb::reports {

using namespace ctb::db;

namespace {

const QString FormatoValor = QStringLiteral("###,###,##0.00");

QString marca(const char* metodo) { return QStringLiteral("[TfmCTBRelatoriosNovos.%1]").arg(QLatin1String(metodo)); }

// Every column a statement row may have, with its type and label.
struct Coluna {
    const char* nome;
    FieldType tipo;
    int tamanho;
    const char* rotulo;  // empty: the field's name
    bool visivel;
};

// Names are matched case-sensitively, so "Periodo" has to be asked for in just this spelling. A
// size is given for text columns only.
constexpr Coluna Colunas[] = {
    {"SEQUENCIA", FieldType::Integer, 0, "Seq.", true},
    {"PACODIGO", FieldType::Integer, 0, "", false},
    {"PCCODIGO", FieldType::Integer, 0, "Código", true},
    {"CONTA_SUPERIOR", FieldType::Integer, 0, "Código Sup.", true},
    {"PCORDENACAO", FieldType::String, 20, "Ordenação", true},
    {"PCORDENACAODRE", FieldType::String, 10, "Ordenação DRE", false},
    {"PCLETRA", FieldType::String, 20, "Letra", false},
    {"PCLETRACONTA", FieldType::String, 1, "Letra Conta", false},
    {"PCDESCRICAO", FieldType::String, 60, "Descrição da Conta", true},
    {"PCTIPO", FieldType::String, 1, "Tipo", true},
    {"PCNIVEL", FieldType::String, 1, "Nível", true},
    {"SLD_ANTERIOR", FieldType::Numeric, 0, "Sld. Anterior", true},
    {"ID_SLD_ANTERIOR", FieldType::String, 1, "ID", true},
    {"MVTO_DEBITO", FieldType::Numeric, 0, "Mvto. Débito", true},
    {"MVTO_CREDITO", FieldType::Numeric, 0, "Mvto. Crédito", true},
    {"SLD_ATUAL", FieldType::Numeric, 0, "Sld. Atual", true},
    {"ID_SLD_ATUAL", FieldType::String, 1, "ID", true},
    {"MES", FieldType::Integer, 0, "Mês", true},
    {"ANO", FieldType::String, 4, "Ano", true},
    {"SALTO", FieldType::String, 1, "Salto", true},
    {"VALORPREVISAO", FieldType::Numeric, 0, "Previsão", true},
    {"Periodo", FieldType::String, 800, "Período", true},
    // Which rows print: the generators' mark, not a figure for the user.
    {"PRINT", FieldType::Boolean, 0, "", false},
};

// Declares the named columns in order. Amounts are exact: four places, shown
// with two.
void colunas(ClientDataSet& d, std::initializer_list<const char*> nomes)
{
    for (const char* nome : nomes) {
        const auto c = std::find_if(std::begin(Colunas), std::end(Colunas),
                                    [&](const Coluna& k) { return qstrcmp(k.nome, nome) == 0; });
        // Each name asked for must be in Colunas, since the entry found is dereferenced next; the
        // assertion checks this in debug builds only.
        Q_ASSERT(c != std::end(Colunas));
        Field& f = d.addField(QLatin1String(c->nome), c->tipo, c->tamanho, c->tipo == FieldType::Numeric ? 4 : 0);
        f.setDisplayLabel(QString::fromUtf8(c->rotulo));
        f.setVisible(c->visivel);
        if (c->tipo == FieldType::Numeric)
            f.setDisplayFormat(FormatoValor);
    }
    // The datasets can be built before the global module exists; the account mask is then empty
    // and only its suffix remains.
    const QString mascaraConta = ug::dmGlobal ? ug::dmGlobal->sMascaraConta : QString();
    if (Field* f = d.findField(QStringLiteral("PCORDENACAO")))
        f->setEditMask(mascaraConta + QStringLiteral(";0;_"));
    if (Field* f = d.findField(QStringLiteral("PCORDENACAODRE")))
        f->setEditMask(QStringLiteral("9.99.99.99.99;0;_"));
}

// Padded to four digits, as 987 to "0987", because ANO is a text column and blocks are found by
// comparing the text.
QString anoTexto(int ano) { return QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')); }

// Restores a dataset's filter text and state as they were, the text first so
// that the old text is the one switched on.
void restaurarFiltro(DataSet& d, const QString& filtro, bool filtrado)
{
    d.setFiltered(false);
    d.setFilter(filtro);
    d.setFiltered(filtrado);
}

}  // namespace

// ---------------------------------------------------------------- datasets

DadosRelatorio::DadosRelatorio()
    : cdsBalancete(QStringLiteral("cdsBalancete")),
      cdsDRE(QStringLiteral("cdsDRE")),
      cdsDREComparativo(QStringLiteral("cdsDREComparativo")),
      cdsBalanco(QStringLiteral("cdsBalanco")),
      cdsBalancoComparativo(QStringLiteral("cdsBalancoComparativo")),
      cdsTmp(QStringLiteral("cdsTmp"))
{
    // The fields have to be declared before createDataSet below, and their order here is the order
    // of the columns.
    colunas(cdsBalancete, {"SEQUENCIA", "PACODIGO", "PCCODIGO", "CONTA_SUPERIOR", "PCORDENACAO", "PCORDENACAODRE",
                           "PCLETRA", "PCLETRACONTA", "PCDESCRICAO", "PCTIPO", "PCNIVEL", "SLD_ANTERIOR",
                           "ID_SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL", "ID_SLD_ATUAL", "MES",
                           "ANO", "SALTO", "VALORPREVISAO", "Periodo", "PRINT"});
    // Rows are numbered in the order they are appended.
    cdsBalancete.onNewRecord = [](DataSet& d) {
        d.fieldByName(QStringLiteral("SEQUENCIA")).setAsInteger(d.fetchedCount() + 1);
    };
    // Cost-centre detail lines carry no account code.
    cdsBalancete.fieldByName(QStringLiteral("PCCODIGO")).onGetText = [](Field& f, QString& text, bool) {
        // Changes only the text shown; the field itself stays null.
        text = f.isNull() ? QStringLiteral("CC") : QString::number(f.asInteger());
    };
    // Keeps the rows in the order they were appended, on which the roll-up relies to meet a parent
    // before its children.
    cdsBalancete.setIndexFieldNames(QStringLiteral("SEQUENCIA"));

    colunas(cdsDRE, {"SEQUENCIA", "PACODIGO", "PCCODIGO", "CONTA_SUPERIOR", "PCORDENACAO", "PCORDENACAODRE",
                     "PCLETRA", "PCLETRACONTA", "PCDESCRICAO", "PCTIPO", "PCNIVEL", "SLD_ANTERIOR",
                     "ID_SLD_ANTERIOR", "MVTO_DEBITO", "MVTO_CREDITO", "SLD_ATUAL", "ID_SLD_ATUAL", "MES", "ANO",
                     "PRINT", "VALORPREVISAO"});
    // Rows are read in the order of the income statement, whatever order they were appended in.
    cdsDRE.setIndexFieldNames(QStringLiteral("PCORDENACAODRE"));

    colunas(cdsDREComparativo, {"SEQUENCIA", "PACODIGO", "PCCODIGO", "CONTA_SUPERIOR", "PCORDENACAO",
                                "PCORDENACAODRE", "PCLETRA", "PCLETRACONTA", "PCDESCRICAO", "PCTIPO", "PCNIVEL",
                                "MVTO_DEBITO", "MVTO_CREDITO", "MES", "ANO", "SLD_ATUAL", "ID_SLD_ATUAL",
                                "SLD_ANTERIOR", "ID_SLD_ANTERIOR", "PRINT", "VALORPREVISAO"});
    // Departures from the shared column table for these two datasets alone: the earlier balance is
    // hidden, and PRINT gets a label though it stays invisible.
    for (ClientDataSet* d : {&cdsDRE, &cdsDREComparativo}) {
        d->fieldByName(QStringLiteral("SLD_ANTERIOR")).setVisible(false);
        d->fieldByName(QStringLiteral("PRINT")).setDisplayLabel(QStringLiteral("Imprimir"));
    }

    colunas(cdsBalanco, {"SEQUENCIA", "PACODIGO", "PCCODIGO", "CONTA_SUPERIOR", "PCORDENACAO", "PCDESCRICAO",
                         "PCTIPO", "PCNIVEL", "SLD_ANTERIOR", "ID_SLD_ANTERIOR", "SLD_ATUAL", "ID_SLD_ATUAL"});
    colunas(cdsBalancoComparativo, {"SEQUENCIA", "PACODIGO", "PCCODIGO", "CONTA_SUPERIOR", "PCORDENACAO",
                                    "PCDESCRICAO", "PCTIPO", "PCNIVEL", "SLD_ATUAL", "ID_SLD_ATUAL", "SLD_ANTERIOR",
                                    "ID_SLD_ANTERIOR"});

    // cdsTmp is left out: it has no columns declared here.
    for (ClientDataSet* d : {&cdsBalancete, &cdsDRE, &cdsDREComparativo, &cdsBalanco, &cdsBalancoComparativo})
        d->createDataSet();
    CriarDadosListagens(*this);
}

// ---------------------------------------------------------------- clearing

void LimparClientDataSet(ClientDataSet& dados)
{
    const QString mark = QStringLiteral("[LimparClientDataSet]");
    ug::Log(mark, QStringLiteral("***INICIO"));
    try {
        // Comes before the emptiness test, because a filter hiding every row would make the
        // dataset look empty and leave its rows in place. The filter's text is kept.
        dados.setFiltered(false);
        // No delete rules hang on these datasets: the rows go at once.
        if (!dados.isEmpty())
            dados.emptyDataSet();
    } catch (const ctb::Abort&) {
        // Must precede the general handler, so that an abort passes on without being reported as a
        // failure to clear.
        throw;
    } catch (const std::exception& e) {
        ug::TratarExcecaoBanco(QStringLiteral("LimparClientDataSet"), e, QString());
        ug::Log(mark, QStringLiteral("***FIM"));
        ug::MostraAviso(QStringLiteral("Falha ao limpar o objeto \"%1\".\r").arg(dados.name()) + ug::TratarExcecao(e),
                        true);
    }
    ug::Log(mark, QStringLiteral("***FIM"));
}

// ---------------------------------------------------------------- parents

std::vector<SinteticaPlano> SinteticasPlano(int empresa) { return frame::RamosPlano(empresa); }

// Finds the parent by looking up the account's classification among the company's synthetic
// accounts. A caller going through many accounts should pass `sinteticas`, since without it the
// list is fetched again on each call. `atual` must be a valid index: at() throws otherwise.
qint64 RetornaCodContaSuperiorPlano(int empresa, const std::vector<ContaConsulta>& contas, std::size_t atual,
                                   const std::vector<SinteticaPlano>* sinteticas)
{
    const QString mark = marca("RetornaCodContaSuperiorPlano");
    ug::Log(mark, QStringLiteral("***INICIO"));
    const ContaConsulta& conta = contas.at(atual);
    const QString ordenacao = conta.ordenacao.trimmed();
    // An account without a classification cannot be placed in a branch. The user is told, and the
    // 0 returned is what CalcularSaldosContas takes as having no parent.
    if (ordenacao.isEmpty() || ordenacao == u"0") {
        ug::MostraAviso(QStringLiteral("AVISO: Verifique se não existe uma Conta do Plano de Contas \rsem o campo "
                                       "Ordenação Informado!"),
                        false);
        ug::Log(mark, QStringLiteral("***FIM"));
        return 0;
    }
    // The classification, not the rows' order: an account listed after another
    // branch's accounts still adds into its own branch.
    const qint64 superior =
        frame::RamoDaConta(sinteticas ? *sinteticas : SinteticasPlano(empresa), conta.ordenacao);
    ug::Log(mark, QStringLiteral("***FIM"));
    return superior;
}

// ---------------------------------------------------------------- roll-up

namespace {

// The order matters: the two balances come first because datasets without movement columns use
// only the first two, and because positions 0 and 1 later give the sides of the earlier and
// current balance.
constexpr std::size_t Valores = 4;
constexpr const char* CamposValor[Valores] = {"SLD_ANTERIOR", "SLD_ATUAL", "MVTO_DEBITO", "MVTO_CREDITO"};

// A row of the block held in memory while the sums are made, so that the dataset is written only
// once, at the end.
struct LinhaBloco {
    qint64 empresa = 0, codigo = 0, superior = 0;
    std::array<ctb::Currency, Valores> valores;
    bool recebeu = false;       // a child's values were added in
    bool semSuperior = false;   // no parent: keeps its values, sides refreshed
};

// The company is part of the key, so equal account codes of two companies never add into each
// other.
struct ChaveConta {
    qint64 empresa, codigo;
    bool operator==(const ChaveConta&) const = default;
};
struct HashConta {
    std::size_t operator()(const ChaveConta& k) const noexcept
    {
        return std::hash<qint64>()(k.empresa) * 31 + std::hash<qint64>()(k.codigo);
    }
};

}  // namespace

// Reads the block into memory, adds each row into its parent from the last row to the first, then
// walks the dataset again to write the changed rows. A parent's own figures are kept and added to,
// so running it twice on one block would count the children twice. The cursor is not put back.
void CalcularSaldosContas(ClientDataSet& dados, int mes, int ano)
{
    const QString mark = marca("CalcularSaldosContas");
    ug::Log(mark, QStringLiteral("***INICIO"));
    Field* const campoMes = dados.findField(QStringLiteral("MES"));
    Field* const campoAno = dados.findField(QStringLiteral("ANO"));
    // The balance-sheet datasets have neither month nor year: there the whole dataset is one
    // block, and the month and year serve only the progress text.
    const bool porBloco = campoMes && campoAno;
    // Without movement columns only the two balances are added up.
    const std::size_t valores = dados.findField(QStringLiteral("MVTO_DEBITO")) ? Valores : 2;
    const QString ano4 = anoTexto(ano);
    Field& codigo = dados.fieldByName(QStringLiteral("PCCODIGO"));
    Field& empresa = dados.fieldByName(QStringLiteral("PACODIGO"));
    Field& superior = dados.fieldByName(QStringLiteral("CONTA_SUPERIOR"));
    Field& idAnterior = dados.fieldByName(QStringLiteral("ID_SLD_ANTERIOR"));
    Field& idAtual = dados.fieldByName(QStringLiteral("ID_SLD_ATUAL"));
    std::array<Field*, Valores> campos{};
    for (std::size_t v = 0; v < valores; ++v)
        campos[v] = &dados.fieldByName(QLatin1String(CamposValor[v]));

    // The block is picked by its year and month as the rows are read, so no
    // filter is left on the dataset.
    dados.setFiltered(false);
    dados.setFilter(QString());
    bool mostrado = false;
    try {
        db::ControlsDisabled semControles(dados);
        std::vector<LinhaBloco> bloco;
        // Needed because the block's rows may lie among those of other months; the second pass
        // finds them again by position.
        std::vector<int> posicao;  // of each block row among the dataset's rows
        int pos = 0;
        for (dados.first(); !dados.eof(); dados.next(), ++pos) {
            // The position still advances on a skipped row, since it counts the rows of the
            // dataset and not those of the block.
            if (porBloco && (campoMes->asInteger() != mes || campoAno->asString() != ano4))
                continue;
            LinhaBloco l;
            l.empresa = empresa.asInteger();
            l.codigo = codigo.asInteger();
            l.superior = superior.asInteger();
            for (std::size_t v = 0; v < valores; ++v)
                l.valores[v] = campos[v]->asCurrency();
            bloco.push_back(l);
            posicao.push_back(pos);
        }

        if (!bloco.empty()) {
            ug::PreparaSplashForm(int(bloco.size()),
                                  QStringLiteral("Aguarde. Consultando Saldo das Contas (") +
                                      ug::RetornaMesExtenso(mes) + u'/' + ano4 + QStringLiteral(").. "),
                                  QStringLiteral("Mostrar"));
            // Set only once the progress window is up, so that the exits below hide it only if it
            // was shown.
            mostrado = true;

            // Where each account's rows lie, in order: a child finds its parent
            // as the nearest preceding row with the parent's code.
            std::unordered_map<ChaveConta, std::vector<std::size_t>, HashConta> linhas;
            // Indexes are added in rising order, which leaves each list sorted, as the binary
            // search below requires.
            for (std::size_t i = 0; i < bloco.size(); ++i)
                linhas[{bloco[i].empresa, bloco[i].codigo}].push_back(i);

            // From the bottom: every child has its own subtree in it when it is
            // added into its parent.
            for (std::size_t i = bloco.size(); i-- > 0;) {
                // With rows 1, 11 under 1, and 111 and 112 under 11 holding 100 and 50: 112 brings
                // 11 to 50, 111 brings it to 150, and then 11 passes 150 on to 1. Going downwards,
                // 11 would be added into 1 while still empty.
                LinhaBloco& filho = bloco[i];
                // A top account has nowhere to pass its values, but it is marked so that its debit
                // or credit sides are still rewritten.
                if (filho.superior <= 0) {
                    filho.semSuperior = true;
                    continue;
                }
                const auto onde = linhas.find({filho.empresa, filho.superior});
                // The parent is not in this block: the row keeps its figures and they go no
                // further up.
                if (onde == linhas.end())
                    continue;
                const auto& candidatas = onde->second;
                // Finds the parent's first row at or after the child; the one before it is the
                // nearest above. With the parent at rows 0 and 7, a child at 5 adds into row 0 and
                // a child at 9 into row 7. A row naming itself as parent finds itself here and so
                // is never added into itself.
                const auto depois = std::lower_bound(candidatas.begin(), candidatas.end(), i);
                if (depois == candidatas.begin())
                    continue;  // the parent comes after it, or not at all
                LinhaBloco& pai = bloco[*std::prev(depois)];
                for (std::size_t v = 0; v < valores; ++v)
                    pai.valores[v] += filho.valores[v];
                pai.recebeu = true;
            }

            std::size_t k = 0;
            pos = 0;
            // Has to meet the rows in the order of the first pass. The fields written below are
            // not index fields of the datasets indexed above, so posting does not move a row.
            for (dados.first(); !dados.eof() && k < bloco.size(); dados.next(), ++pos) {
                if (pos != posicao[k])
                    continue;
                const LinhaBloco& l = bloco[k++];
                // Rows that received nothing and have a parent are left as their generator wrote
                // them, sides included.
                if (l.recebeu || l.semSuperior) {
                    dados.edit();
                    if (l.recebeu)
                        for (std::size_t v = 0; v < valores; ++v)
                            campos[v]->setAsCurrency(l.valores[v]);
                    // Taken from the sums, since children on opposite sides can turn the side of
                    // the total.
                    idAnterior.setAsString(ctb::frame::RetornaIDSaldo(l.valores[0]));
                    idAtual.setAsString(ctb::frame::RetornaIDSaldo(l.valores[1]));
                    dados.post();
                }
                ug::PreparaSplashForm(0, QString(), QStringLiteral("Inc"));
            }
        }
    } catch (...) {
        // The progress window must not outlive a failure, so it is hidden before the exception
        // goes on.
        if (mostrado)
            ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
        throw;
    }
    if (mostrado)
        ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
    ug::Log(mark, QStringLiteral("***FIM"));
}

// ---------------------------------------------------------------- letters

ValoresLetra RetornaValorLetra(const QString& letra, ClientDataSet& demonstrativo)
{
    // Sums by filtering the dataset itself on the letter, then gives the caller back its filter,
    // its row and its controls. It can therefore be called from within a loop over the same
    // dataset.
    const QString mark = marca("RetornaValorLetra");
    ug::Log(mark, QStringLiteral("***INICIO"));
    ValoresLetra r;
    QString chave = letra.trimmed();
    // Every row counts, whatever the print filter hides.
    if (chave.isEmpty() || demonstrativo.fetchedCount() == 0) {
        // A blank letter or a dataset without rows gives zeros and leaves the filter and the
        // cursor untouched.
        ug::Log(mark, QStringLiteral("***FIM"));
        return r;
    }
    const QString filtro = demonstrativo.filter();
    const bool filtrado = demonstrativo.filtered();
    const Bookmark linha = demonstrativo.bookmark();
    demonstrativo.disableControls();
    // The filter goes back before the bookmark, because the caller's row is usually hidden under
    // the letter's filter. Used on both exits, so that disableControls is always matched by
    // enableControls.
    auto restaurar = [&] {
        restaurarFiltro(demonstrativo, filtro, filtrado);
        if (linha.isValid())
            demonstrativo.gotoBookmark(linha);
        demonstrativo.enableControls();
    };
    try {
        // Replaces the caller's filter instead of adding to it, so rows hidden from print count
        // too. Quotes are doubled to keep the expression valid.
        demonstrativo.setFilter(QStringLiteral("PCLETRACONTA = '%1'").arg(chave.replace(u'\'', QStringLiteral("''"))));
        demonstrativo.setFiltered(true);
        const Field& atual = demonstrativo.fieldByName(QStringLiteral("SLD_ATUAL"));
        const Field& debito = demonstrativo.fieldByName(QStringLiteral("MVTO_DEBITO"));
        const Field& anterior = demonstrativo.fieldByName(QStringLiteral("SLD_ANTERIOR"));
        const Field& credito = demonstrativo.fieldByName(QStringLiteral("MVTO_CREDITO"));
        for (demonstrativo.first(); !demonstrativo.eof(); demonstrativo.next()) {
            r.sldAtual += atual.asCurrency();
            r.mvtoDebito += debito.asCurrency();
            r.sldAnterior += anterior.asCurrency();
            r.mvtoCredito += credito.asCurrency();
            r.mvtoDebito2 += debito.asCurrency();
        }
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
    ug::Log(mark, QStringLiteral("***FIM"));
    return r;
}

// ---------------------------------------------------------------- page skips

void VerificaSaltoGrupoContas(ClientDataSet& dados)
{
    // Marks with "S" the last analytic row ahead of a synthetic one and every other row with "N",
    // in the order the dataset presents them.
    const QString mark = marca("VerificaSaltoGrupoContas");
    ug::Log(mark, QStringLiteral("***INICIO"));
    const Field& tipo = dados.fieldByName(QStringLiteral("PCTIPO"));
    Field& salto = dados.fieldByName(QStringLiteral("SALTO"));
    {
        db::ControlsDisabled semControles(dados);
        // Each row looks at the type of the next one.
        std::vector<QString> tipos;
        // The types are collected first because the cursor stands on one row at a time, and the
        // second pass needs the type of the row after it.
        for (dados.first(); !dados.eof(); dados.next())
            tipos.push_back(tipo.asString());
        std::size_t i = 0;
        for (dados.first(); !dados.eof() && i < tipos.size(); dados.next(), ++i) {
            // Types S, A, A, S, A give N, N, S, N, N: the third row is followed by a synthetic
            // one, while the last has no successor and so never skips.
            const bool salta = tipos[i] == u"A" && i + 1 < tipos.size() && tipos[i + 1] == u"S";
            dados.edit();
            salto.setAsString(salta ? QStringLiteral("S") : QStringLiteral("N"));
            dados.post();
        }
        dados.first();
    }
    ug::Log(mark, QStringLiteral("***FIM"));
}

// ---------------------------------------------------------------- selection

void AcrescentarFiltroRelatorio(const QString& condicao, DataSet& dados)
{
    // Only the text changes; switching the filter on is left to the caller. Conditions are joined
    // by "and" as they come, so one containing "or" must bring its own parentheses.
    const QString atual = dados.filter().trimmed();
    dados.setFilter(atual.isEmpty() ? condicao.trimmed()
                                    : dados.filter() + QStringLiteral(" and ") + condicao.trimmed());
}

namespace {

// The codes of the rows that a reduced-code range brings, in row order, each
// once. For each code C of the range a walk over the rows takes the row of C, a
// row whose parent is C (which becomes C's marker) and a row whose parent is
// C's marker: so C, its children and the children of each child as they follow
// it. One pass keeps every code's marker at once.
QStringList codigosReduzidos(ClientDataSet& dados, qint64 inicial, qint64 final)
{
    QStringList codigos;
    if (final < inicial)
        return codigos;
    const Field& codigo = dados.fieldByName(QStringLiteral("PCCODIGO"));
    const Field& superior = dados.fieldByName(QStringLiteral("CONTA_SUPERIOR"));
    auto naFaixa = [&](qint64 c) { return c >= inicial && c <= final; };
    // Two maps, because codes of the range may come to share a marker when an account appears
    // under different parents; the count tells when the last one lets go.
    QHash<qint64, qint64> marcador;   // code of the range -> its marker, once it moved
    QHash<qint64, int> marcadores;    // marker -> how many codes hold it
    QSet<qint64> tomados;
    {
        db::ControlsDisabled semControles(dados);
        for (dados.first(); !dados.eof(); dados.next()) {
            const qint64 c = codigo.asInteger(), p = superior.asInteger();
            // For the range 10 to 10 and rows 10, 11 under 10, 111 under 11, 12 under 10, 121
            // under 12, all five are taken. After 12 the marker is no longer 11, so a later row
            // under 11 would be left out.
            const bool toma = naFaixa(c) || naFaixa(p) || marcadores.value(p) > 0;
            // An account that is its own parent does not become a marker.
            if (naFaixa(p) && c != p) {
                const auto antigo = marcador.constFind(p);
                // The old marker is released before the new one is counted, which also works when
                // both are the same code, as when an account returns in another month's block.
                if (antigo != marcador.constEnd() && --marcadores[*antigo] == 0)
                    marcadores.remove(*antigo);
                marcador[p] = c;
                ++marcadores[c];
            }
            // An account can return in several blocks, but its code is needed once in the list.
            if (toma && !tomados.contains(c)) {
                tomados.insert(c);
                codigos << QString::number(c);
            }
        }
    }
    return codigos;
}

}  // namespace

// Turns the user's choices into conditions added to the filter text already there, so an earlier
// filter goes on applying, and switches the filter on if there is any text.
void AplicarFiltrosRelatorios(const QString& tipoRelatorio, ClientDataSet& dados, const SelecaoRelatorio& s)
{
    const QString mark = marca("AplicarFiltrosRelatorios");
    ug::Log(mark, QStringLiteral("***INICIO"));
    const QString filtroAnterior = dados.filter();
    const bool filtradoAnterior = dados.filtered();
    try {
        // Off while the conditions are built, so that codigosReduzidos walks over all the rows and
        // not just those an earlier filter shows.
        dados.setFiltered(false);
        static const QStringList ComSelecao = {QStringLiteral("Balancete"), QStringLiteral("Balancete Acumulativo"),
                                               QStringLiteral("Balanço"), QStringLiteral("DRE Gerencial")};
        // For a kind not listed the choices are ignored, and just the filter text already present
        // is switched on.
        if (ComSelecao.contains(tipoRelatorio)) {
            // The level is a one-character text and compares as text: 3 keeps levels '1' to '3'.
            // Zero sets no limit.
            if (s.cbNivel > 0)
                AcrescentarFiltroRelatorio(QStringLiteral("PCNIVEL <= '%1'").arg(s.cbNivel), dados);
            auto texto = [](QString t) { return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\''; };
            // Either end may be blank, which leaves that side of the range open; the reduced codes
            // below need both ends above zero.
            if (s.cbCodConta == u"Ordenação") {
                if (!s.edOrdenacaoIni.trimmed().isEmpty())
                    AcrescentarFiltroRelatorio(QStringLiteral("PCORDENACAO >= ") + texto(s.edOrdenacaoIni), dados);
                if (!s.edOrdenacaoFin.trimmed().isEmpty())
                    AcrescentarFiltroRelatorio(QStringLiteral("PCORDENACAO <= ") + texto(s.edOrdenacaoFin), dados);
            } else if (s.cbCodConta == u"Reduzido" && s.edCodResumidoIni > 0 && s.edCodResumidoFin > 0) {
                const QStringList codigos = codigosReduzidos(dados, s.edCodResumidoIni, s.edCodResumidoFin);
                AcrescentarFiltroRelatorio(QStringLiteral("PCCODIGO in(") + codigos.join(QStringLiteral(", ")) + u')',
                                           dados);
            }
            // A balance counts as well as a movement: an account opening and closing at 100.00
            // without entries is kept by the first choice and dropped by the second.
            if (s.cbLancamentos == u"Com Movimento")
                AcrescentarFiltroRelatorio(QStringLiteral("((SLD_ANTERIOR <> 0) or (MVTO_DEBITO <> 0) or "
                                                          "(MVTO_CREDITO <> 0) or (SLD_ATUAL <> 0))"),
                                           dados);
            else if (s.cbLancamentos == u"Sem Movimento")
                AcrescentarFiltroRelatorio(QStringLiteral("(SLD_ANTERIOR = 0 and MVTO_DEBITO = 0 and "
                                                          "MVTO_CREDITO = 0 and SLD_ATUAL = 0)"),
                                           dados);
            if (s.cbTipoConta == u"Contas Sintéticas")
                AcrescentarFiltroRelatorio(QStringLiteral("PCTIPO = 'S' "), dados);
            else if (s.cbTipoConta == u"Contas Analíticas")
                AcrescentarFiltroRelatorio(QStringLiteral("PCTIPO = 'A' "), dados);
        }
        if (!dados.filter().trimmed().isEmpty())
            dados.setFiltered(true);
        ug::Log(mark, QStringLiteral("oDataset.filter:") + dados.filter());
    } catch (const ctb::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Undoes a half-built filter before the failure is reported, so the dataset shows what it
        // showed before the call.
        restaurarFiltro(dados, filtroAnterior, filtradoAnterior);
        ug::TratarExcecaoBanco(QStringLiteral("TfmCTBRelatoriosNovos.AplicarFiltrosRelatorios"), e, QString());
        ug::Log(mark, QStringLiteral("***FIM"));
        ug::MostraAviso(QStringLiteral("Falha ao Aplicar filtros no relatório.\rOperação abortada.\r") +
                            ug::TratarExcecao(e),
                        true);
    }
    ug::Log(mark, QStringLiteral("***FIM"));
}

}  // namespace ctb::reports
