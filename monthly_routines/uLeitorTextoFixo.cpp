/*
 * Turns one fixed-width line into an entry by cutting each field at its column and converting the
 * text to a date, amount or whole number. The converters return nothing when a text cannot be
 * read, and LerLinhaTexto decides what that means: a default for optional fields, a failure
 * message for the lot, date and amounts. The account is read first, because a line without one is
 * skipped before anything else is checked. No state is kept between lines.
 */
#include "uLeitorTextoFixo.h"

#include "PtBr.h"
#include "Scaled.h"
#include "uTextos.h"
#include "uValores.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace ctb::monthly_routines {

namespace {
// Where character `n` (from 0) of the line starts: an emoji is one character of
// the file, two units of the text.
qsizetype unidade(const QString& linha, qsizetype n)
{
    // For a letter, an emoji and a letter, n = 2 gives unit 3. Past the end the result is the
    // line's size, which keeps the callers' slices in range.
    qsizetype i = 0;
    for (; i < linha.size() && n > 0; ++i, --n)
        if (linha[i].isHighSurrogate() && i + 1 < linha.size() && linha[i + 1].isLowSurrogate())
            ++i;
    return i;
}
}  // namespace

QString CampoFixo::de(const QString& linha) const
{
    if (tamanho <= 0)
        return {};
    // As the other system counts: from column 1, whatever comes before it.
    const qsizetype inicio = coluna < 1 ? 0 : qsizetype(coluna) - 1;
    // Columns before the first use up width: column -1 with width 5 covers -1 to 3, so 5 - 1 - 1 =
    // 3 characters are left.
    const qsizetype largura = coluna < 1 ? qsizetype(tamanho) + coluna - 1 : tamanho;
    if (largura <= 0)
        return {};
    // The width is counted on the rest of the line, in characters too; a short line gives a
    // shorter or empty field.
    const qsizetype de = unidade(linha, inicio);
    return linha.sliced(de, unidade(linha.sliced(de), largura));
}

QStringList LayoutTexto::linhas() const
{
    // Ten fields of two lines each, then the two decimal counts and the date format, make the 23;
    // the order is the file's.
    QStringList l;
    for (const CampoFixo& c :
         {data, conta, debito, credito, historico, centroCusto, documento, contraPartida, lote, historicoCodigo})
        l << QString::number(c.coluna) << QString::number(c.tamanho);
    l << QString::number(casasDebito) << QString::number(casasCredito) << formatoData;
    return l;
}

const QStringList& FormatosData()
{
    static const QStringList formatos{QStringLiteral("ddmmyy"),   QStringLiteral("ddmmyyyy"),
                                      QStringLiteral("mmddyyyy"), QStringLiteral("mmddyy"),
                                      QStringLiteral("yyyyddmm"), QStringLiteral("yyddmm"),
                                      QStringLiteral("yyyymmdd"), QStringLiteral("yymmdd")};
    return formatos;
}

std::optional<QDate> DataDoCampo(const QString& campo, const QString& formato)
{
    QString texto = campo;
    if (!campo.contains(u'/')) {
        // Day, month and year: first column and width of each within the field.
        struct Posicoes {
            const char* formato;
            int dia, mes, ano, largAno;
        };
        static const Posicoes tabela[] = {
            {"ddmmyy", 1, 3, 5, 2},   {"ddmmyyyy", 1, 3, 5, 4}, {"mmddyyyy", 3, 1, 5, 4}, {"mmddyy", 3, 1, 5, 2},
            {"yyyyddmm", 5, 7, 1, 4}, {"yyddmm", 3, 5, 1, 2},   {"yyyymmdd", 7, 5, 1, 4}, {"yymmdd", 5, 3, 1, 2},
        };
        // These positions stay in force when no format of the table matches.
        Posicoes p{"", 1, 3, 5, 4};
        for (const Posicoes& t : tabela)
            if (formato == QLatin1String(t.formato))
                p = t;
        // With "yyyymmdd", "20241231" becomes "31/12/2024". A field too short to reach the year
        // leaves it empty, and the length test below refuses it.
        texto = campo.mid(p.dia - 1, 2) + u'/' + campo.mid(p.mes - 1, 2) + u'/' + campo.mid(p.ano - 1, p.largAno);
    }
    // Blanks go only after the cut, or the columns would shift: " 50324" as "ddmmyy" gives "
    // 5/03/24", then "5/03/24".
    texto.remove(u' ');
    // A year of two or four digits; the pattern reads either.
    const qsizetype ano = texto.size() - texto.lastIndexOf(u'/') - 1;
    if (ano != 2 && ano != 4)
        return std::nullopt;
    return ptbr::parseDate(texto, QStringLiteral("dd/mm/yy"));
}

std::optional<Currency> ValorDoCampo(const QString& campo, int casas)
{
    if (casas < 0 || casas > 9)
        return std::nullopt;
    QString texto = ug::RemoveAcento(campo);
    texto.erase(std::remove_if(texto.begin(), texto.end(), [](QChar c) { return c.isSpace(); }), texto.end());
    const auto numero = ptbr::parseNumber(texto);
    if (!numero)
        return std::nullopt;
    // With 2 implied decimals "12345" is 123.45. A written decimal comma does not cancel them:
    // "123,45" becomes 1.2345, then 1.23.
    try {
        // The implied decimals move the point; past the finest scale the last
        // places are rounded away first.
        Scaled v = *numero;
        // Leaves room for `casas` more places, so the sum below never passes the finest scale.
        if (v.scale() + casas > Scaled::MaxScale)
            v = v.rescaled(Scaled::MaxScale - casas);
        return ug::Arredonda2Monetario(Scaled(v.units(), v.scale() + casas));
    } catch (const std::exception&) {
        // A number the scaling or rounding throws on counts as unreadable, so one bad line does
        // not end the caller's run.
        return std::nullopt;
    }
}

std::optional<int> InteiroDoCampo(const QString& campo)
{
    const QString t = campo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The flag tells a real 0 from text that is no number or does not fit an int.
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

LeituraLinha LerLinhaTexto(const LayoutTexto& layout, const QString& linha, int posicao, const QString& loteDigitado)
{
    LeituraLinha r;
    LinhaTexto& l = r.linha;
    // Returns the result with the fields read so far; a caller must test `falha` before using
    // them.
    auto falha = [&](const QString& motivo) {
        r.falha = QStringLiteral("Linha %1 do arquivo: %2").arg(posicao).arg(motivo);
        return r;
    };
    l.conta = InteiroDoCampo(layout.conta.de(linha)).value_or(0);
    // An account text that is no number also ends here, with no failure set, so headings and blank
    // lines pass quietly.
    if (l.conta == 0)
        return r;
    l.centroCusto = InteiroDoCampo(layout.centroCusto.de(linha)).value_or(-1);
    // A typed lot replaces the line's own, which is then not even read.
    const QString loteTexto = loteDigitado.isEmpty() ? layout.lote.de(linha) : loteDigitado;
    const auto lote = InteiroDoCampo(loteTexto);
    if (!lote)
        return falha(QStringLiteral("lote \"%1\" não é um número inteiro.").arg(loteTexto));
    l.lote = *lote;
    const QString data = layout.data.de(linha);
    const auto dia = DataDoCampo(data, layout.formatoData);
    if (!dia)
        return falha(QStringLiteral("data \"%1\" inválida.").arg(data));
    l.data = *dia;
    l.contraPartida = InteiroDoCampo(layout.contraPartida.de(linha)).value_or(0);
    l.historico = layout.historico.de(linha);
    l.historicoCodigo = InteiroDoCampo(layout.historicoCodigo.de(linha)).value_or(0);
    l.documento = layout.documento.de(linha);
    // Debit and credit take the same steps, each with its own decimals and destination; the first
    // that fails ends the reading.
    for (auto [campo, casas, destino, nome] :
         {std::tuple{&layout.debito, layout.casasDebito, &l.debito, "débito"},
          std::tuple{&layout.credito, layout.casasCredito, &l.credito, "crédito"}}) {
        // ValorDoCampo refuses the same range, but testing it here makes the message name the
        // layout's decimals instead of the amount's text.
        if (casas < 0 || casas > 9)
            return falha(QStringLiteral("casas decimais do valor %1 (%2) fora de 0 a 9.")
                             .arg(QString::fromUtf8(nome))
                             .arg(casas));
        const QString texto = campo->de(linha);
        const auto valor = ValorDoCampo(texto, casas);
        if (!valor)
            return falha(
                QStringLiteral("valor %1 \"%2\" não é um número.").arg(QString::fromUtf8(nome), texto));
        *destino = *valor;
    }
    return r;
}

}  // namespace ctb::monthly_routines
