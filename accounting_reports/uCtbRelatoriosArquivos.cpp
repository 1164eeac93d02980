// The legacy report run: the balances brought up to date, the hand-off files and
// the parameter block written in the system folder, the outside report program
// run and waited for, and its listing printed or shown.
#include "uCtbRelatorios.h"

#include "Abort.h"
#include "Controls.h"
#include "Output.h"
#include "Udatamod.h"
#include "uArquivoTexto.h"
#include "uGeraTexto.h"
#include "uMensagens.h"
#include "uProgramaRelatorio.h"

#include <QFile>

namespace ctb::reports {

namespace {

// Turns a null field into an empty text, so the parameter line is still written, with nothing
// after its colon.
QString campo(db::Query& q, const char* nome)
{
    const db::Field& f = q.fieldByName(QLatin1String(nome));
    return f.isNull() ? QString() : f.asString();
}

// One line of the block whatever the value holds: the program reads the block line by line.
QString linha(const char* nome, const QString& valor)
{
    // Names are padded to 13 characters so the colons line up: "CRC" gets ten spaces. Padding does
    // not cut, so a longer name would push its colon out of line. The name is decoded before
    // padding because "Linhas P/Pág." is 13 characters but 14 bytes in UTF-8.
    return QStringLiteral("+ ") + QString::fromUtf8(nome).leftJustified(13, u' ') + QStringLiteral(": ") +
           report::blankControls(valor) + u'\n';
}

// Closes the window when the run ends, whatever happened after the balances.
struct FecharAoFim {
    ui::Form& janela;
    ~FecharAoFim() { janela.Close(); }
};

}  // namespace

// Runs in a fixed order: balances, hand-off files, optional observation, report program, listing.
// Errors in the balance step leave through the caller with the window still open; later ones are
// caught here and the window closes.
void TfmCtbRelatorios::GerarRelatorio(bool imprimir)
{
    // The balances: an error here stops the run before any file is written.
    int falhas = 0;
    // The setting chooses between rebuilding month by month over the entry dates and rebuilding a
    // single month. The month-by-month path tells the user beforehand that recalculating earlier
    // balances takes a period longer than one month.
    if (ug::dmGlobal->SaldosMesAMesRelatorioExterno()) {
        ug::MostraAviso(QStringLiteral("ATENÇÃO: para recálculo dos saldos anteriores, informe um período maior que um mês!"),
                        false);
        falhas = CtbVerificarSaldosPeriodo();
    } else {
        // Must come before the single-month rebuild, which handles just the one month; earlier
        // months that are out of date are dealt with here, or stop the run when the currency is
        // not the company's own.
        TrazerSaldosEmDia();
        falhas = AtualizaSaldoContas(DataObrigatoria(mdDataLInicio), DataObrigatoria(mdDataLFinal),
                                     ug::dmGlobal->dDataProcessamento, edMoeda->text().trimmed());
    }
    // Accounts that could not be written are reported, but the report is still produced.
    if (falhas > 0)
        ug::MostraAviso(QStringLiteral("Saldos não atualizados para %1 conta(s).").arg(falhas), false);

    // Declared only after the balances, so a failure there keeps the window and its selection for
    // another try. From here on, every way out closes the window.
    FecharAoFim fechar{*this};
    try {
        bool listagem = false;
        {
            // The inner block ends the wait cursor before the listing is printed or shown.
            ui::WaitCursor ampulheta;
            // The old listing goes first, so one found after the program has run cannot be left
            // over from an earlier report.
            ug::RemoverListagemAnterior();
            EscreverArquivos();
            if (ckInformarObs->isChecked()) {
                const QString obs = NoSistema(QString::fromLatin1(arquivos::Observacao));
                // Creates an empty file on first use so that the editor has something to open; an
                // existing observation is kept and offered for editing.
                if (!QFile::exists(obs))
                    ug::GravaTexto(QString(), obs);
                ug::EditarArquivo(obs, QStringLiteral("Observação"));
            }
            listagem = ug::ExecutarProgramaRelatorio(ug::dmGlobal->ProgramaRelatorios());
        }
        if (listagem)
            ug::MostrarListagemRelatorio(imprimir);
    } catch (const Abort&) {
        // Its message was shown.
    } catch (const std::exception& e) {
        ug::MostraAviso(ug::TratarExcecao(e), false);
    }
}

// Writes the accounts, then the forecasts when the report uses them, then the entries with the
// parameter block. For another currency the accounts and entries come from separate queries,
// filled here just before each is written; for "00" the window's regular queries are used.
void TfmCtbRelatorios::EscreverArquivos()
{
    const bool propria = edMoeda->text().trimmed() == u"00";
    if (!propria)
        PesquisaContasMoeda();
    ug::GeraTexto(propria ? quPesqCtbContas : quPesqCtbContasMoeda, NoSistema(QString::fromLatin1(arquivos::Contas)),
                  4, 8, true, true);

    const int indice = cbRelatorio->itemIndex();
    // The index is checked before the list is read, as it is -1 with no report selected. Reports
    // without the forecast flag do not touch acbc22.txt.
    if (indice >= 0 && indice < int(RelatoriosLegados().size()) && RelatoriosLegados()[size_t(indice)].previsao) {
        // Abort is passed on so that a deliberate stop still ends the run; other errors only cost
        // the report its forecasts.
        try {
            AbrirPrevisoes();
        } catch (const Abort&) {
            throw;
        } catch (const std::exception&) {
            // Without forecasts the program still gets its (empty) file.
            quPesqCtbPrev.close();
        }
        ug::GeraTexto(quPesqCtbPrev, NoSistema(QString::fromLatin1(arquivos::Previsoes)), 4, 8, true, false);
    }

    if (!propria)
        PesquisaLancamentosMoeda();
    // The entries are produced as text in memory, not written yet, so that the parameter block can
    // be joined to them and the file written once.
    const QString lancamentos =
        ug::TextoGerado(propria ? quPesqCtbMov : quPesqCtbMovMoeda, 4, 8, true, false);
    // The parameter block goes at the end of the same file.
    AcrescentarParametros(lancamentos);
}

// Appends one "+ name: value" line per parameter to the entries text and writes the result. The
// values come from the window's controls as they stand and from the company's records.
void TfmCtbRelatorios::AcrescentarParametros(const QString& lancamentos)
{
    auto* dm = ug::dmGlobal;
    // Both company queries are opened before the lines below read their fields.
    dm->AbreEmpresa();
    dm->AbreEmpProc();
    const auto p = dm->ParametrosRelatorio();
    const auto s = dm->Signatarios();
    QString t = lancamentos;
    // Two digits with a leading zero: list index 3 is written as "03".
    t += linha("Relatorio", QStringLiteral("%1").arg(cbRelatorio->itemIndex(), 2, 10, QLatin1Char('0')));
    t += linha("Data Inclusao", mdDataIInicio->storedText() + QStringLiteral(" a ") + mdDataIFinal->storedText());
    t += linha("Data Lancamen", mdDataLInicio->storedText() + QStringLiteral(" a ") + mdDataLFinal->storedText());
    t += linha("Ordenacao", edOrdIni->text() + QStringLiteral(" a ") + edOrdFim->text());
    t += linha("Tipo Conta", cbTipoCodigo->text());
    t += linha("Nivel", cbNivel->text());
    t += linha("Lancamento", cbMov->text());
    t += linha("Livro", edLivro->text());
    t += linha("Pagina", edPagina->text());
    t += linha("Moeda", edMoeda->text() + QStringLiteral(" - ") + laDescMoeda->text());
    t += linha("EmpProc", p.EmpProc);
    t += linha("JuntaDt", p.JuntaDt);
    t += linha("Titular Nome", p.TitularNome);
    t += linha("CRC", s.ContadorCRC);
    t += linha("Nome Contador", s.ContadorNome);
    t += linha("NIRC", p.NIRC);
    t += linha("FONE CONTADOR", p.ContadorFone);
    t += linha("FAX CONT", p.ContadorFax);
    t += linha("CPF CONT", p.ContadorCPF);
    t += linha("MASCARA", dm->sMascaraConta);
    t += linha("RAZAO SOCIAL", dm->sEmpresaNome);
    t += linha("ENDERECO", campo(dm->quEmpresa, "ENDERECO"));
    t += linha("COMPL", p.Complemento);
    t += linha("END NUM", campo(dm->quEmpresa, "NUMERO"));
    // quEmpProc may have no row for the company; testing for that first avoids reading a field
    // without a row, and the line is still written with an empty value.
    t += linha("BAIRRRO", dm->quEmpProc.isEmpty() ? QString() : campo(dm->quEmpProc, "PAEMPBAIRRO"));
    t += linha("CNPJ", campo(dm->quEmpresa, "CICCGC"));
    t += linha("INSCEST", campo(dm->quEmpresa, "INSC_EST"));
    t += linha("INSMUN", p.InscMunicipal);
    t += linha("CTA RES DRE", campo(dm->quEmpresa, "PACODIGOCTARESDRE"));
    t += linha("CTA PARAM", p.CtaParam);
    t += linha("CTA LIQ DRE", p.CtaLiqDRE);
    t += linha("CTA CHAVE DRE", p.CtaChaveDRE);
    t += linha("Linhas P/Pág.", p.LinhasPagina);
    t += linha("Base Calc. IR", p.BaseCalcIR);
    t += linha("USAR IPI", p.UsarIPI);
    t += linha("Data de Ref.", mdDataRef->storedText());
    // A single write at the end means an error while collecting the parameters leaves the entries
    // file as it was, not half filled.
    ug::GravaTexto(t, NoSistema(QString::fromLatin1(arquivos::Lancamentos)));
}

}  // namespace ctb::reports
