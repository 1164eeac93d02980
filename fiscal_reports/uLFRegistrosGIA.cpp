/*
 * Builds the GIA's fixed-width lines and keeps them in m_linhas in the order of the calls. The
 * constructor prepares the period and registration that every line repeats, and each record method
 * appends one line whose number comes from the count so far. Amounts are written in cents without
 * a separator. A number too long for its field stops the export instead of being cut, because each
 * field is found by its position alone.
 */
#include "uLFRegistrosGIA.h"

#include "PtBr.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uValores.h"

namespace ctb::fiscal_reports {

namespace {

// The line number has four digits, so 9999 is the last that fits.
constexpr qsizetype MaximoLinhas = 9999;

QString zeros(int largura) { return QString(largura, u'0'); }
// Several empty fields in a row: zeros(5, 15) is 75 zeros, five amounts of 15.
QString zeros(int quantos, int largura) { return zeros(quantos * largura); }
QString dia(const QDate& d) { return QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')); }

// Compares with '0' to '9' because QChar::isDigit would also let through digits of other scripts.
QString somenteDigitos(const QString& texto)
{
    QString out;
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

// A text of the company cut or blank-filled to its field, one byte a character.
QString texto(const QString& t, int largura) { return ug::RetornaCampoTamanho(t, largura); }

}  // namespace

// The one place amounts are cut to cents: the export's totals and the printed fields both use it,
// so they cannot differ by a cent. Applying it again to a sum of whole cents changes nothing.
Currency CentavosGIA(Currency valor) { return ug::Trunc2Casas(valor); }

QString CampoValorGIA(Currency valor, int largura, const QString& registro, const QString& campo)
{
    // raw() counts in units of 1/One, so dividing by One / 100 leaves cents. 1234.56 becomes
    // 123456 and, in a width of 15, 000000000123456.
    const std::int64_t centavos = CentavosGIA(valor).raw() / (Currency::One / 100);
    const bool negativo = centavos < 0;
    const QString digitos = QString::number(negativo ? -centavos : centavos);
    // The minus sign takes one position of the field, leaving a negative amount one digit less:
    // -12.30 in a width of 13 is -000000001230.
    const int espaco = largura - (negativo ? 1 : 0);
    // A cut amount would declare another value.
    if (digitos.size() > espaco)
        ug::MostraErro(QStringLiteral("Valor não cabe no campo do arquivo GIA: %1 %2 %3.")
                           .arg(registro, campo, ptbr::formatNumber(valor, QStringLiteral("#,##0.00"))));
    return (negativo ? QStringLiteral("-") : QString()) + digitos.rightJustified(espaco, u'0');
}

// 1 to 31 March 2024 gives days 0131 and month 032024. The month comes from the end date alone, so
// both dates must lie in one month, which ExigirMesReferenciaGIA ensures before the export gets
// here.
RegistrosGIA::RegistrosGIA(const QDate& dataDe, const QDate& dataAte, const QString& inscricao)
    : m_dias(dia(dataDe) + dia(dataAte)), m_mesAno(dataAte.toString(QStringLiteral("MMyyyy")))
{
    // A cut registration would name another taxpayer on every line.
    const QString digitos = somenteDigitos(inscricao);
    if (digitos.size() > 10)
        ug::MostraErro(QStringLiteral("Inscrição Estadual não cabe no campo do arquivo GIA: %1.").arg(inscricao));
    m_inscricao = digitos.rightJustified(10, u'0');
}

// Counts the lines already held plus one, from 0001, so it has to be called once per line and
// before that line is appended. With 9999 held, the next call stops.
QString RegistrosGIA::numero() const
{
    if (m_linhas.size() >= MaximoLinhas)
        ug::MostraErro(QStringLiteral("O arquivo GIA passaria de 9999 linhas."));
    return QStringLiteral("%1").arg(m_linhas.size() + 1, 4, 10, QLatin1Char('0'));
}

QString RegistrosGIA::prefixo(const QString& registro) const
{
    return QStringLiteral("****08") + m_dias + m_mesAno + m_inscricao + numero() + ug::RetornaCampoTamanho(registro, 4);
}

// Writes its own start instead of calling prefixo(), because eight zeros and the rectification
// letter stand before the days. B is exits minus entries and turns negative when entries are
// larger. Each of the three amounts is written twice, so they are formatted once beforehand.
void RegistrosGIA::abce(QChar retificacao, Currency entradas, Currency saidas)
{
    const QString abce = QStringLiteral("ABCE");
    const QString c = CampoValorGIA(entradas, 15, abce, QStringLiteral("C"));
    const QString d = CampoValorGIA(saidas, 15, abce, QStringLiteral("D"));
    const QString b = CampoValorGIA(saidas - entradas, 15, abce, QStringLiteral("B"));
    m_linhas << QStringLiteral("****08") + zeros(8) + retificacao + m_dias + m_mesAno + m_inscricao + numero() + abce
                    + c + zeros(5, 15) + c + d + zeros(5, 15) + d + u'N' + zeros(5, 15) + b + b + zeros(5, 15)
                    + zeros(6) + zeros(11, 15) + u'N' + zeros(8, 16) + zeros(19, 3) + QStringLiteral("SNNN")
                    + zeros(3, 15);
}

void RegistrosGIA::obs() { m_linhas << prefixo(QStringLiteral("OBS")) + QStringLiteral("01") + QString(80, u' '); }

void RegistrosGIA::xdc(const QString& cnpj, const QString& nome, const QString& fone)
{
    // Only the usual punctuation is taken out, so 12.345.678/0001-95 becomes the 14 characters
    // 12345678000195; any other character would stay, unlike in the telephone.
    QString digitos = cnpj;
    digitos.remove(u'.').remove(u'/').remove(u'-');
    // The telephone's digits, "0" after them; a cut number would call someone else.
    const QString telefone = somenteDigitos(fone);
    if (telefone.size() > 11)
        ug::MostraErro(QStringLiteral("Telefone não cabe no campo do arquivo GIA: %1.").arg(fone.trimmed()));
    m_linhas << prefixo(QStringLiteral("XDC")) + texto(digitos, 14) + texto(nome, 50)
                    + ug::RetornaCampoTamanhoCaracterEsquerda(telefone, 11, QStringLiteral("0")) + u'N'
                    + QString(6, u' ');
}

// Widths and order come from ColunasCFOPGIA, so a change to that table changes the line's layout.
// A stored code 15102 is written as 5102.
void RegistrosGIA::cfop(const QString& registro, const LinhaCFOPGIA& linha)
{
    QString valores;
    for (size_t i = 0; i < ColunasCFOPGIA.size(); ++i)
        valores += CampoValorGIA(linha.valores[i], ColunasCFOPGIA[i].largura, registro,
                                 QString::fromLatin1(ColunasCFOPGIA[i].nome));
    // The stored code without its mark; its first character never reaches the file.
    const QString codigo = QString(linha.cfop).remove(u'*').mid(1, 4);
    m_linhas << prefixo(registro) + QStringLiteral("01") + texto(codigo, 4) + valores;
}

// `vencimento` must be a valid date: an invalid one prints as nothing and would shift the fields
// after it by eight positions. The balance may be negative, and its sign counts within the 13
// positions.
void RegistrosGIA::x10(const QDate& vencimento, Currency saldo)
{
    const QString b = CampoValorGIA(saldo, 13, QStringLiteral("X10"), QStringLiteral("B"));
    m_linhas << prefixo(QStringLiteral("X10")) + QStringLiteral("01") + m_dias
                    + vencimento.toString(QStringLiteral("ddMMyyyy")) + b + zeros(13) + zeros(10) + zeros(13)
                    + zeros(13);
}

}  // namespace ctb::fiscal_reports
