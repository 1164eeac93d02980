/*
 * Turns a kind's configuration and the typed values into a search statement and its count. The
 * conditions gather in one list: the opening where line, then the alternative field, then the
 * filled rows. Both statements are joined from that list and share one set of bound values, so
 * they select the same rows. comCuringas decides how wildcards surround a text, and
 * ug::AdicionaFiltro supplies each filter's SQL and parameters.
 */
#include "uPesqGeralCtbSql.h"

#include "uDados.h"

namespace ctb::frame {

namespace {

// An edit left as its empty mask holds nothing.
bool vazio(const QString& text)
{
    // A partly filled mask differs from these two texts, so it counts as typed and goes on to the
    // filter.
    return text.isEmpty() || text == QLatin1String("  /  /  ") || text == QLatin1String("  :  ");
}

// The text the length rule gives: a text that fills its limit is matched exactly,
// one character short gets the prefix only, anything shorter both wildcards.
QString comCuringas(const QString& text, int limite, const QString& prefixo, const QString& sufixo)
{
    // With a limit of 3 and "%" on both sides, "123" stays exact, "12" becomes "%12" and "1"
    // becomes "%1%". With a limit of 0 a typed text reaches the last return.
    if (text.size() == limite)
        return text;
    if (text.size() == limite - 1)
        return prefixo + text;
    return prefixo + text + sufixo;
}

bool campoTexto(db::FieldType t) { return t == db::FieldType::String || t == db::FieldType::Memo; }

}  // namespace

bool LocalizaCampoArray(const QString& nome, const QStringList& nomes)
{
    return !nome.isEmpty() && nomes.contains(nome, Qt::CaseInsensitive);
}

InstrucaoPesquisa MontaInstrucaoPesquisa(const ConfiguracaoPesquisa& c, const ValoresPesquisa& v)
{
    // For "ABC", onde 0 gives "ABC%", 1 gives "%ABC%" and 2 gives "%ABC". Another value, such as
    // -1 for no choice, acts as 1.
    const QString prefixo = v.onde == 0 ? QString() : QStringLiteral("%");
    const QString sufixo = v.onde == 2 ? QString() : QStringLiteral("%");
    const QString igual = QStringLiteral("I");  // the filter builder's equality mode
    QStringList campos;
    for (const auto& l : c.linhas)
        campos << l.campo;

    InstrucaoPesquisa out;
    QStringList condicoes;  // the where line and every line after it, up to the order
    // This entry has to open the where clause, as later ones extend it. The default drops rows
    // whose first search column is null; a given condition replaces that test too.
    condicoes << (!v.instrucaoObrigatoria.isEmpty() ? v.instrucaoObrigatoria
                                                    : QStringLiteral("Where not( ") + campos.value(0)
                                                          + QStringLiteral(" is null)  "));
    if (c.tipo == TpLancamentoISSQNctb) {
        condicoes << QStringLiteral("and alfm2001.aux1=:pAux1");
        out.valores.emplace_back(QStringLiteral("pAux1"), QStringLiteral("ISS"));
    }
    auto adiciona = [&](const ug::Filtro& f) {
        if (f.isEmpty())
            return;
        condicoes << f.sql;
        out.valores.insert(out.valores.end(), f.params.begin(), f.params.end());
    };

    // A date or number field is compared as a value of its type: as text, through
    // Upper(), a date would never match.
    if (v.alternativo && !vazio(v.textoAlternativo)) {
        const CampoAlternativo& a = *v.alternativo;
        const QString valor = v.textoAlternativo.toUpper();
        // Qualified with the kind's table, since a joined table may have a column of the same
        // name.
        const QString coluna = c.tabela + u'.' + ug::NomeSql(a.nome);
        if (campoTexto(a.tipo))
            adiciona(ug::AdicionaFiltro(QStringLiteral("Upper(") + coluna + u')',
                                        comCuringas(valor, a.tamanho, prefixo, sufixo), QString(), a.tipo, igual));
        else
            adiciona(ug::AdicionaFiltro(coluna, valor, QString(), a.tipo, igual));
    }

    for (int i = 0; i < int(c.linhas.size()); ++i) {
        const LinhaPesquisa& l = c.linhas[i];
        // A row missing from textos reads as empty and is skipped. A type code other than the five
        // below adds no condition.
        const QString text = v.textos.value(i);
        if (vazio(text))
            continue;
        if (l.tipo == u"D")
            adiciona(ug::AdicionaFiltro(l.campo, text, QString(), db::FieldType::Date, igual));
        else if (l.tipo == u"S")
            adiciona(ug::AdicionaFiltro(QStringLiteral("upper(") + l.campo + u')',
                                        comCuringas(text, l.tamanho, prefixo, sufixo).toUpper(), QString(),
                                        db::FieldType::String, igual));
        else if (l.tipo == u"H")
            // The time as its "hh:mm" text, matched as a pattern.
            adiciona(ug::AdicionaFiltro(QStringLiteral("lpad(extract(hour from %1), 2, '0') || ':' || "
                                                       "lpad(extract(minute from %1), 2, '0')")
                                            .arg(l.campo),
                                        prefixo + text.trimmed() + sufixo, QString(), db::FieldType::String, igual));
        else if (l.tipo == u"I")
            adiciona(ug::AdicionaFiltro(l.campo, text, QString(), db::FieldType::Integer, igual));
        else if (l.tipo == u"N")
            adiciona(ug::AdicionaFiltro(l.campo, text, QString(), db::FieldType::Float, igual));
    }

    QString select = QStringLiteral("Select ");
    for (int i = 0; i < campos.size(); ++i)
        select += campos[i] + (i + 1 < campos.size() ? QStringLiteral(", ") : QStringLiteral(" "));
    // Whole expressions are compared: for tpGrupo, Descricao is already selected as descricao,
    // while Fnome differs from Fornec.Fnome and is added.
    for (const auto& g : c.grade)
        if (!LocalizaCampoArray(g.campo, campos))
            select += QStringLiteral(", ") + g.campo;
    const QStringList de = QStringList{QStringLiteral("From ") + c.tabela} + c.juncoes;
    // An order of -1 falls back to the first row and one too high to the last.
    const QString ordem = campos.value(qBound(0, v.ordem, int(campos.size()) - 1));

    out.pesquisa = (QStringList{select} + de + condicoes + QStringList{QStringLiteral("Order by ") + ordem})
                       .join(u'\n');
    // The joins stay in the count, as they can affect the number of rows; the order is left out
    // because a single row needs none.
    out.contagem = (QStringList{QStringLiteral("Select count(*) as Tot ")} + de + condicoes).join(u'\n');
    return out;
}

}  // namespace ctb::frame
