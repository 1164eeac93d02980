#include "uExtenso.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unicode/rbnf.h>

namespace ug {

namespace {

// ICU's spell-out of a whole number, masculine (real, centavo), in upper case.
QString porExtenso(std::int64_t n)
{
    static const std::unique_ptr<icu::RuleBasedNumberFormat> formato = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale("pt", "BR"), status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("ICU: regras de extenso indisponíveis: ") + u_errorName(status));
        return f;
    }();
    icu::UnicodeString texto;
    icu::FieldPosition posicao;
    UErrorCode status = U_ZERO_ERROR;
    formato->format(static_cast<int64_t>(n), icu::UnicodeString(u"%spellout-cardinal-masculine"), texto, posicao,
                    status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU: número por extenso: ") + u_errorName(status));
    return QString(reinterpret_cast<const QChar*>(texto.getBuffer()), texto.length()).toUpper();
}

// The text filled with the first character of `preenchimento` (a blank when it
// is empty) up to `largura`.
QString preenchido(const QString& texto, int largura, const QString& preenchimento)
{
    const QChar c = preenchimento.isEmpty() ? QChar(u' ') : preenchimento.at(0);
    return texto.size() >= largura ? texto : texto + QString(largura - texto.size(), c);
}

}  // namespace

QString ValorExtenso(int linhas, ctb::Currency valor, const QString& moedaSingular, const QString& moedaPlural,
                     int casas, int largura, const QString& preenchimento, int recuo)
{
    const QString singular = moedaSingular.isEmpty() ? QStringLiteral("REAL") : moedaSingular;
    const QString plural = moedaPlural.isEmpty() ? QStringLiteral("REAIS") : moedaPlural;
    // Words say what the printed figure says: the cent rounded half away from zero.
    valor = valor.round2(ctb::RoundMode::HalfAwayFromZero);
    const std::int64_t bruto = valor.raw() < 0 ? -valor.raw() : valor.raw();
    const std::int64_t inteiro = bruto / ctb::Currency::One;
    const std::int64_t centavos = casas > 0 ? (bruto / 100) % 100 : 0;
    constexpr std::int64_t Milhao = 1000000;

    QString texto;
    if (inteiro > 0 || centavos == 0) {
        texto = porExtenso(inteiro);
        // "DOIS MILHÕES DE REAIS", but "DOIS MILHÕES E QUINHENTOS MIL REAIS".
        if (inteiro >= Milhao && inteiro % Milhao == 0)
            texto += QStringLiteral(" DE");
        texto += u' ' + (inteiro == 1 ? singular : plural);
    }
    if (centavos > 0) {
        if (!texto.isEmpty())
            texto += QStringLiteral(" E ");
        texto += porExtenso(centavos) + (centavos == 1 ? QStringLiteral(" CENTAVO") : QStringLiteral(" CENTAVOS"));
    }
    if (valor.sign() < 0)
        texto = QStringLiteral("MENOS ") + texto;
    if (linhas != 2)
        return texto;

    // The first line takes whole words while they fit; the rest goes below.
    const QStringList palavras = texto.split(u' ');
    QString primeira;
    qsizetype i = 0;
    for (; i < palavras.size(); ++i) {
        const QString com = primeira.isEmpty() ? palavras[i] : primeira + u' ' + palavras[i];
        if (com.size() > largura && !primeira.isEmpty())
            break;
        primeira = com;
    }
    const QString resto = palavras.mid(i).join(u' ');
    return preenchido(primeira, largura, preenchimento) + u'\n'
           + preenchido(QString(std::max(recuo, 0), u' ') + resto, largura, preenchimento);
}

}  // namespace ug
