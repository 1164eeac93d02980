// "&Visualizar" and "&Imprimir" of the fiscal-book report window: the report
// lines of the last search through the print form, or through the template view
// when the new viewer is ticked and serves the report.
#include "uLFRelatorios64.h"

#include "Controls.h"
#include "Output.h"
#include "Preview.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uLFRelatorios64Impressao.h"
#include "uLFRelatoriosRotinas.h"
#include "uMensagens.h"

#include <QPrinter>
#include <memory>

namespace ctb::fiscal_reports {

namespace {

// A report key and the heading it prints, both as UTF-8 bytes that are turned into QString when
// used.
struct TituloRelatorio {
    const char* chave;
    const char* titulo;
};

// The keys must equal the window's report keys letter by letter, accents included. A report with
// no row here is neither shown nor printed: VisualizarRelatorio returns without a message.
const TituloRelatorio Titulos[] = {
    {"Livros > Entrada > ICMS/IPI", "REGISTRO DE ENTRADAS"},
    {"Livros > Entrada > PIS/COFINS", "REGISTRO DE ENTRADAS (PIS/COFINS)"},
    {"Livros > Entrada > ISSQN", "REGISTRO DE ENTRADAS (ISSQN)"},
    {"Livros > Saída > ICMS/IPI", "REGISTRO DE SAÍDAS"},
    {"Livros > Saída > PIS/COFINS", "REGISTRO DE SAÍDAS (PIS/COFINS)"},
    {"Livros > Saída > ISSQN", "REGISTRO DE SAÍDAS (ISSQN)"},
    {"Apuração > ICMS", "REGISTRO DE APURAÇÃO DE ICMS"},
    {"Apuração > IPI", "REGISTRO DE APURAÇÃO DE IPI"},
    {"Apuração > PIS/COFINS", "REGISTRO DE APURAÇÃO DE PIS/COFINS"},
    {"Apuração > IR", "REGISTRO DE APURAÇÃO DE IR"},
    {"Apuração > CSLL", "REGISTRO DE APURAÇÃO DE CSLL"},
    {"Apuração > GIA", "REGISTRO DE APURAÇÃO DE ICMS PARA GIA"},
    {"Apuração > Partilha de ICMS", "REGISTRO DE PARTILHA DE ICMS"},
    {"Consolidação > PIS/COFINS por CST", "REGISTRO DE CONSOLIDAÇÃO DAS OPERAÇÕES DE PIS/COFINS POR CST"},
    {"Apuração > Adjudicação de Crédito de ICMS por Subst.", "ADJUDICAÇÃO DE CRÉDITO DE ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"Apuração > Apuração por Estado", "APURAÇÃO POR ESTADO"},
    {"Apuração > Apuração por Município", "APURAÇÃO POR MUNICÍPIO"},
    {"Outros > DIRF", "INFORMAÇÕES PARA DIRF - Impostos a Subtrair"},
};

// Only the register of entries prints the legend of its code column "(a)".
const QString ChaveComLegenda = QStringLiteral("Livros > Entrada > ICMS/IPI");
// Lines are separated by "\r", and the blanks that open two of them indent the continuation of the
// item above.
const QString Legenda = QStringLiteral(
    "(a) CÓDIGO DE VALORES FISCAIS\r1 - Operações com Crédito de Imposto\r2 - Operações sem Crédito do Imposto\r"
    "    Isentas ou Não Tributadas\r3 - Operações sem Crédito do Imposto\r    Outras");

// Gives a pointer into the constant table, valid for the whole run, or null when no key matches.
const TituloRelatorio* tituloDe(const QString& relatorio)
{
    for (const TituloRelatorio& t : Titulos)
        if (relatorio == QString::fromUtf8(t.chave))
            return &t;
    return nullptr;
}

QString dataCurta(const QDate& data) { return ptbr::formatDate(data, QStringLiteral("dd/mm/yy")); }

}  // namespace

// With no lines the warning aborts, so the call below is not reached. The empty type passed at the
// end is what asks for the preview, and a blank date edit goes on as an invalid QDate.
void TfmLFRelatorios64::btVisualizarClick()
{
    db::DataSet* linhas = dsDadosRelatorio.dataSet();
    if (!linhas || linhas->isEmpty())
        ug::MostraAviso(QStringLiteral("Aviso: não Existem Dados para Visualização."), true);
    VisualizarRelatorio(sRelatorioSelecionado, deDataDe->date().value_or(QDate()),
                        deDataAte->date().value_or(QDate()), QString());
}

void TfmLFRelatorios64::btImprimirClick()
{
    db::DataSet* linhas = dsDadosRelatorio.dataSet();
    if (!linhas || linhas->isEmpty())
        ug::MostraAviso(QStringLiteral("Aviso: Não Existem Dados para Impressão do Relatório!"), true);
    const QString tipo = ug::MostraPergunta(QStringLiteral("Selecione o Tipo de Impressão Desejada."),
                                            {QStringLiteral("Rápida"), QStringLiteral("Normal")}, QString())
                             .trimmed();
    // An empty answer has to stop here: passed on, it would open the preview instead of printing
    // nothing.
    if (!tipo.isEmpty())
        VisualizarRelatorio(sRelatorioSelecionado, deDataDe->date().value_or(QDate()),
                            deDataAte->date().value_or(QDate()), tipo);
}

// Fills the print form with the heading, company and period, then hands it to one of three
// outputs: the template view, the preview or the printer. The two early exits stand before the
// first change of state, so they have nothing to restore.
void TfmLFRelatorios64::VisualizarRelatorio(const QString& relatorio, const QDate& dataDe, const QDate& dataAte,
                                            const QString& tipo)
{
    if (tipo.trimmed() == u"Rápida")
        ug::MostraAviso(QStringLiteral("Aviso: \rNão disponível nesta versão!"), true);
    const TituloRelatorio* titulo = tituloDe(relatorio);
    if (!titulo)
        return;

    // Both are declared outside the try block so that the restoring step can reach them after a
    // failure at whatever point.
    std::unique_ptr<TfmLFRelatorios64Impressao> impressao;
    bool suspenso = false;
    // However the print ends: the company query closed, the grid back on its
    // first line and following it again, the form freed.
    auto restaurar = [&] {
        // The lines go back to the first row while the controls are still off, so the grid sees
        // the final position and none of the moves before it.
        quExec.close();
        if (cdsVertical.isActive())
            cdsVertical.first();
        // Runs only if the controls were really switched off, which keeps the disable and enable
        // calls in pairs when the company query fails first.
        if (suspenso)
            cdsVertical.enableControls();
        impressao.reset();
    };
    try {
        impressao = std::make_unique<TfmLFRelatorios64Impressao>(*this);

        // quExec is a member of the window and may still be open, so it is closed before its
        // statement is replaced.
        quExec.close();
        quExec.setSql(QStringLiteral(
            "select paemprazao, paempcnpj, paempinscestadual from AUGC01PA where pacodigo = :EMPRESA"));
        quExec.setParam(QStringLiteral("EMPRESA"), ug::dmGlobal->iEmpresaAtiva);
        quExec.open();

        // The form's texts must be in place before the output is chosen below, because each output
        // receives this same form.
        impressao->sTitulo = QString::fromUtf8(titulo->titulo);
        impressao->wsLegenda = relatorio == ChaveComLegenda ? Legenda : QString();
        impressao->sEmpresaNome = quExec.fieldByName(QStringLiteral("paemprazao")).asString();
        impressao->sEmpresaCNPJ = quExec.fieldByName(QStringLiteral("paempcnpj")).asString();
        impressao->sEmpresaIE = quExec.fieldByName(QStringLiteral("paempinscestadual")).asString();
        impressao->sPeriodo = dataCurta(dataDe) + QStringLiteral(" à ") + dataCurta(dataAte);
        // The typed book number is used for the DIRF report alone, and only when it is not blank;
        // otherwise "000" is printed.
        impressao->sLivro = relatorio == u"Outros > DIRF" && !edLivro->text().trimmed().isEmpty() ? edLivro->text()
                                                                                                 : QStringLiteral("000");

        cdsVertical.disableControls();
        suspenso = true;

        const VisualizadorFastLF* fast = VisualizadorFastLFRegistrado();
        const QString modo = tipo.trimmed();
        // The tests run left to right, so the viewer is called only when ticked and registered.
        // Its true result means that it took the report, which is why the body is empty; false
        // falls through to the preview or the printer. A report it takes goes there even when
        // "Normal" was chosen.
        if (ckVisualizadorFAST->isChecked() && fast && (*fast)(*this, *impressao, relatorio)) {
        } else if (modo.isEmpty()) {
            report::PreviewOptions opcoes;
            opcoes.stayOnTop = true;
            report::preview(impressao->rlImpressaoVertical, opcoes);
        } else if (modo == u"Normal") {
            // The pages are laid out first and then sent to the system's default printer, with no
            // dialog in between.
            const report::Document paginas = impressao->rlImpressaoVertical.prepare();
            QPrinter impressora(QPrinter::HighResolution);
            report::print(paginas, impressora);
        }
    } catch (...) {
        // Catches everything, not just std::exception, and passes the same error on once the
        // window is usable again.
        restaurar();
        throw;
    }
    restaurar();
}

}  // namespace ctb::fiscal_reports
