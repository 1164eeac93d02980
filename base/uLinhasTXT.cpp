/*
 * Saves option controls to a text file and restores them, in two formats that are not
 * interchangeable. The named one finds each control by its object name, so the order of its lines
 * is free; the values-only one goes by position, so its reader must use the order in which the
 * file was written. Each reading path strips carriage returns left after splitting at line feeds,
 * and treats a file it cannot open as having no lines.
 */
#include "uLinhasTXT.h"

#include "Controls.h"
#include "Output.h"
#include "PtBr.h"
#include "uGeraTexto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <stdexcept>

namespace ug {

namespace {

// A line as split at its line feed, without the carriage returns that end it:
// files passed between systems gather more than one ("855\r\r\n").
void semFimDeLinha(QString& linha)
{
    qsizetype n = linha.size();
    while (n > 0 && linha[n - 1] == u'\r')
        --n;
    linha.truncate(n);
}

// A value no longer in a fixed list clears the selection, so the box does not go on showing an
// earlier choice as if it came from the file.
void aplicarTexto(QComboBox& c, const QString& valor)
{
    const int i = c.findText(valor);
    if (i >= 0)
        c.setCurrentIndex(i);
    else if (c.isEditable())
        c.setEditText(valor);
    else
        c.setCurrentIndex(-1);
}

}  // namespace

// A control of another kind, a line edit included, gets no line at all; names make gaps harmless
// here.
void SalvarLinhasTXT(const QString& arquivo, const QList<QWidget*>& controles)
{
    QString texto;
    for (QWidget* w : controles) {
        QString valor;
        if (auto* c = qobject_cast<QCheckBox*>(w))
            valor = c->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            valor = s->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            valor = c->currentText();
        else
            continue;
        texto += w->objectName() + u'=' + valor + u'\n';
    }
    if (!ctb::report::saveTextFile(texto, arquivo))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo).toStdString());
}

void CarregarLinhasTXT(const QString& arquivo, QWidget& form)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList linhas = ctb::report::fromTextFile(f.readAll()).split(u'\n');
    for (QString linha : linhas) {
        semFimDeLinha(linha);
        // The split is at the first "=", so "Filtro=a=b" gives the name "Filtro" and the value
        // "a=b". A line starting with "=" has no name and is skipped.
        const int igual = linha.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString nome = linha.left(igual), valor = linha.mid(igual + 1);
        if (auto* c = form.findChild<QCheckBox*>(nome)) {
            if (valor == u"-1" || valor == u"0")
                c->setChecked(valor == u"-1");
        } else if (auto* s = form.findChild<QSpinBox*>(nome)) {
            bool ok = false;
            const int n = valor.trimmed().toInt(&ok);
            // Text that is not a whole number leaves the spin box alone; a number outside its
            // range is brought to the nearest limit by setValue.
            if (ok)
                s->setValue(n);
        } else if (auto* c = form.findChild<QComboBox*>(nome)) {
            aplicarTexto(*c, valor);
        }
    }
}

void SalvarLinhasTXTValores(const QString& arquivo, const QList<QWidget*>& controles)
{
    QString texto;
    for (QWidget* w : controles) {
        if (auto* c = qobject_cast<QCheckBox*>(w))
            texto += c->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            texto += s->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            texto += c->currentText();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            texto += e->text();
        // Written for every control, even one of an unhandled kind, whose empty line keeps the
        // later values in their positions.
        texto += u'\n';
    }
    GravaTexto(texto, arquivo);
}

QStringList LinhasDoArquivoTXT(const QByteArray& bytes)
{
    QStringList linhas = ctb::report::fromTextFile(bytes).split(u'\n');
    for (QString& l : linhas)
        semFimDeLinha(l);
    // Text ending in a line feed splits into one extra empty piece: "a\nb\n" gives "a", "b" and
    // "". Only that one is dropped, since blank lines elsewhere hold a position.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

namespace {
QStringList linhasDe(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return LinhasDoArquivoTXT(f.readAll());
}
}  // namespace

QString RetornaLinhaArquivo(const QString& arquivo, int n)
{
    const QStringList linhas = linhasDe(arquivo);
    return n >= 1 && n <= linhas.size() ? linhas[n - 1] : QString();
}

void CarregarLinhasTXTCurrencyEdit(const QString& arquivo, const QList<ctb::ui::CurrencyEdit*>& edits)
{
    const QStringList linhas = linhasDe(arquivo);
    // Stops at the shorter of the two lists. A line that is no number still uses up its position,
    // so the third line belongs to the third edit whatever the second holds.
    for (qsizetype i = 0; i < edits.size() && i < linhas.size(); ++i)
        if (const auto valor = ctb::ptbr::parseCurrency(linhas[i].trimmed()))
            edits[i]->setValue(*valor);
}

}  // namespace ug
