#include "uTextos.h"

#include "Output.h"


namespace ug {

QString RetornaMesExtenso(int mes) {
  static const char* const nomes[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                      "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
  if (mes < 1 || mes > 12) return {};
  return QString::fromUtf8(nomes[mes - 1]);
}

QString RetornaCampoTamanho(const QString& texto, const QString& preenchimento, int largura, bool direita) {
  if (largura <= 0) return {};
  // An empty fill would never reach the width: a blank stands in.
  const QChar p = preenchimento.isEmpty() ? QChar(u' ') : preenchimento.front();
  // Counted in the bytes the file or the print gets.
  const QString t = TextoUmByte(texto);
  if (t.size() >= largura) return t.left(largura);
  return direita ? t.rightJustified(largura, p) : t.leftJustified(largura, p);
}

QString RetornaCampoTamanho(const QString& texto, int largura) {
  return RetornaCampoTamanho(texto, QStringLiteral(" "), largura, false);
}

QString RetornaCampoTamanhoCaracter(const QString& texto, int largura, const QString& preenchimento) {
  return RetornaCampoTamanho(texto, preenchimento, largura, true);
}

QString RetornaCampoTamanhoCaracterEsquerda(const QString& texto, int largura, const QString& preenchimento) {
  return RetornaCampoTamanho(texto, preenchimento, largura, false);
}

QString RemoveAcento(const QString& texto)
{
    // Decomposed, an accented letter is its plain letter and a combining mark.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(texto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.normalized(QString::NormalizationForm_C);
}

QString FormatarCPFCNPJ(const QString& digitos)
{
    for (const QChar c : digitos)
        if (c < u'0' || c > u'9')
            return digitos;
    if (digitos.size() == 14)
        return digitos.left(2) + u'.' + digitos.mid(2, 3) + u'.' + digitos.mid(5, 3) + u'/' + digitos.mid(8, 4) + u'-' +
               digitos.mid(12, 2);
    if (digitos.size() == 11)
        return digitos.left(3) + u'.' + digitos.mid(3, 3) + u'.' + digitos.mid(6, 3) + u'-' + digitos.mid(9, 2);
    return digitos;
}

std::optional<QList<int>> ListaInteiros(const QString& texto)
{
    QList<int> out;
    for (const QString& item : texto.split(u',')) {
        const QString t = item.trimmed();
        if (t.isEmpty())
            return std::nullopt;
        for (const QChar c : t)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok)
            return std::nullopt;
        out << n;
    }
    return out;
}

std::optional<QStringList> CodigosEntreAspas(const QString& texto)
{
  QStringList codigos;
  const qsizetype n = texto.size();
  qsizetype i = 0;
  auto pularBrancos = [&] {
    while (i < n && texto.at(i).isSpace())
      ++i;
  };
  pularBrancos();
  if (i == n)
    return codigos;
  for (;;) {
    if (i == n || texto.at(i) != u'\'')
      return std::nullopt;
    ++i;
    QString codigo;
    for (;;) {
      if (i == n)
        return std::nullopt;  // the quote never closes
      if (texto.at(i) == u'\'') {
        if (i + 1 < n && texto.at(i + 1) == u'\'') {
          codigo += u'\'';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      codigo += texto.at(i++);
    }
    codigos << codigo;
    pularBrancos();
    if (i == n)
      return codigos;
    if (texto.at(i) != u',')
      return std::nullopt;
    ++i;
    pularBrancos();
  }
}

std::optional<QStringList> CodigosFiscaisEntreAspas(const QString& texto)
{
  auto codigos = CodigosEntreAspas(texto);
  if (!codigos)
    return std::nullopt;
  for (const QString& c : *codigos) {
    if (c.size() != 5)
      return std::nullopt;
    for (QChar ch : c)
      if (ch < u'0' || ch > u'9')
        return std::nullopt;
  }
  return codigos;
}

QString PegaValorColuna(const QString& linha, const QString& separador, int coluna)
{
    if (coluna < 1 || separador.isEmpty())
        return QString();
    // Only the fields up to the one asked for are cut out.
    qsizetype inicio = 0;
    for (int i = 1; i < coluna; ++i) {
        const qsizetype p = linha.indexOf(separador, inicio);
        if (p < 0)
            return QString();
        inicio = p + separador.size();
    }
    const qsizetype fim = linha.indexOf(separador, inicio);
    return linha.mid(inicio, fim < 0 ? -1 : fim - inicio);
}

const QStringList& Impostos()
{
  static const QStringList nomes = {QStringLiteral("ICMS"), QStringLiteral("ST"),  QStringLiteral("IPI"),
                                    QStringLiteral("PIS"),  QStringLiteral("COFINS"), QStringLiteral("IR"),
                                    QStringLiteral("ISS"),  QStringLiteral("CSLL")};
  return nomes;
}

QString TextoUmByte(const QString& texto)
{
  return ctb::report::blankControls(ctb::report::codePageText(texto));
}

}  // namespace ug
