/*
 * Turns amounts, dates, codes and texts into fixed-width fields for a text record. Amounts are
 * rounded and stripped to digits by digitosDe and padded by zerosFrente, while CampoValor adds the
 * checks for sign and width. Texts pass through TextoArquivo before they are padded, so the width
 * is counted on the characters that will be written.
 */
#include "SintegraCampos.h"

#include "uTextos.h"

namespace ctb::fiscal_books {

namespace {

// Rounds first, then divides the raw integer by ten for each decimal beyond `casas`. 12.345 with
// two places becomes 12.35 and then 1235; after the rounding the digits dropped are zeros, so the
// divisions lose nothing.
QString digitosDe(Currency valor, int casas)
{
    const Currency r = valor.rounded(casas, RoundMode::HalfAwayFromZero);
    qint64 unidades = r.raw();
    for (int i = casas; i < Currency::Scale; ++i)
        unidades /= 10;
    return QString::number(unidades);
}

QString zerosFrente(Currency valor, int largura, int casas)
{
    const QString t = digitosDe(valor, casas);
    // The minus counts towards the width: -1.50 in six positions gives "00-150".
    return t.size() >= largura ? t : QString(largura - t.size(), u'0') + t;
}

}  // namespace

QString ZerosFrenteValorSintegra(Currency valor, int largura) { return zerosFrente(valor, largura, 2); }
QString ZerosFrenteValorSintegra3Casas(Currency valor, int largura) { return zerosFrente(valor, largura, 3); }

// In four positions 12.34 gives "1234", while 123.45 gives "12345" and so nothing. The sign is
// tested after rounding: -0.004 with two places is zero and passes.
std::optional<QString> CampoValor(Currency valor, int largura, int casas)
{
    // What rounds to nothing has no sign to write.
    if (valor.rounded(casas, RoundMode::HalfAwayFromZero).sign() < 0)
        return std::nullopt;
    const QString t = zerosFrente(valor, largura, casas);
    if (t.size() > largura)
        return std::nullopt;
    return t;
}

QString TextoArquivo(const QString& texto) { return ug::TextoUmByte(texto); }

QString SomenteDigitos(const QString& texto)
{
    QString out;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

QString CampoTexto(const QString& texto, int largura) { return ug::RetornaCampoTamanho(TextoArquivo(texto), largura); }

QString CampoZerosEsquerda(const QString& texto, int largura)
{
    return ug::RetornaCampoTamanhoCaracter(TextoArquivo(texto), largura, QStringLiteral("0"));
}

QString CampoZerosDireita(const QString& texto, int largura)
{
    return ug::RetornaCampoTamanhoCaracterEsquerda(TextoArquivo(texto), largura, QStringLiteral("0"));
}

QString CampoData(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
}

// Drops the first character whatever it is, so the code has to come with its leading one.
QString CampoCfop(const QString& codigoFiscal) { return CampoTexto(codigoFiscal.mid(1, 4), 4); }

QString CampoSerie(const QString& serie)
{
    if (serie.startsWith(u'E'))
        return QStringLiteral("1  ");
    return CampoTexto(serie, 3);
}

QString CampoIeOuIsento(const QString& ie)
{
    // The digits are taken before the test, so a text of letters or punctuation alone also becomes
    // "ISENTO".
    const QString d = SomenteDigitos(ie);
    return CampoTexto(d.isEmpty() ? QStringLiteral("ISENTO") : d, 14);
}

QString CampoNumero(const QString& numero, int largura) { return CampoZerosEsquerda(SomenteDigitos(numero), largura); }

}  // namespace ctb::fiscal_books
