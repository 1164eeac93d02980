#include "uLFSaldosComum.h"

#include "Messages.h"
#include "PtBr.h"
#include "uLFRelatoriosTexto.h"
#include "uTextos.h"
#include "udmRelCTB.h"

namespace ctb::fiscal_assessment {

const QString FormatoSaldos = QStringLiteral("###,###,##0.00");

namespace {
constexpr int LarguraLinha = 300;
}

QString LinhaBranca() { return QString(LarguraLinha, u' '); }

QString TituloSaldos(const QString& texto) { return ug::RetornaCampoTamanho(texto, LarguraLinha); }

frame::TdmRelCTB& ModuloRelatoriosSaldos()
{
    if (!frame::dmRelCTB)
        frame::dmRelCTB = new frame::TdmRelCTB();
    return *frame::dmRelCTB;
}

bool MesmosValoresGravados(const ValoresImposto& g, const ValoresImposto& r)
{
    return g.debito == r.debito && g.credito == r.credito && g.outrosCred == r.outrosCred &&
           g.outrosDeb == r.outrosDeb;
}

DiferencaSaldos TextosDiferenca(const QString& p, const ValoresImposto& g, const ValoresImposto& v)
{
    auto par = [](const QString& rotulo, Currency gravado, Currency relatorio, const QString& fim) {
        return rotulo + ptbr::formatNumber(gravado, FormatoSaldos) + QStringLiteral("] - Relatório [") +
               ptbr::formatNumber(relatorio, FormatoSaldos) + fim;
    };
    const QStringList quatro = {
        par(QStringLiteral("  %1 Débito:  Gravado [").arg(p), g.debito, v.debito, QStringLiteral("]; ")),
        par(QStringLiteral("  %1 Crédito: Gravado [").arg(p), g.credito, v.credito, QStringLiteral("]; ")),
        par(QStringLiteral("  Outros Créditos de %1: Gravado [").arg(p), g.outrosCred, v.outrosCred,
            QStringLiteral("]; ")),
        par(QStringLiteral("  Outros Débitos  de %1: Gravado [").arg(p), g.outrosDeb, v.outrosDeb,
            QStringLiteral("].")),
    };
    const QString cabecalho =
        QStringLiteral("Diferença entre %1 gravado para transportar saldos e %1 calculado no relatório: ").arg(p);
    DiferencaSaldos d;
    d.pergunta = cabecalho;
    for (const QString& l : quatro)
        d.pergunta += QStringLiteral("\r") + l;
    d.pergunta += QStringLiteral("\rA Atualização dos Saldos pode gerar difenças em saldos de meses posteriores "
                                 "já gravados. \rAtualiza Valores?");
    for (const QString& l : QStringList{cabecalho} + quatro)
        d.linhas << TituloSaldos(l);
    return d;
}

QString MotivoCorrecao(const QString& palavra)
{
    QString motivo;
    // Asked until given; unanswered (the program ending), the correction stops.
    ui::msg::askUntilAnswered([&] {
        motivo = ui::msg::inputBox(QStringLiteral("Atualização de Saldos a Transportar"),
                                   QStringLiteral("Informe o Motivo da Alteração de Valores do %1:").arg(palavra),
                                   QString());
        return !motivo.isEmpty();
    });
    return motivo;
}

const QString TituloSaldosMeses = QStringLiteral(
    "Saldos Acumulados de Meses Anteriores a Transportar para o SPED (Somente acumula e transporta saldo credor)");

QString CabecalhoSaldosMeses()
{
    QString cabecalho = ug::RetornaCampoTamanho(QStringLiteral("Mês/Ano"), 10);
    for (const char* c : {"Débito", "Crédito", "Outros Débitos", "Outros Créditos", "Saldo Acumulado"})
        cabecalho += ug::RetornaCampoTamanho(QString::fromUtf8(c), QStringLiteral(" "), 20, true);
    return cabecalho;
}

QString LinhaSaldoMes(const SaldoMes& m)
{
    QString l = ug::RetornaCampoTamanho(ptbr::formatDate(m.mesAno, QStringLiteral("mm/yyyy")), 10);
    for (Currency c : {m.debito, m.credito, m.outrosDeb, m.outrosCred, m.saldo})
        l += fiscal_reports::TextoValor(c, FormatoSaldos, 20);
    return l;
}

}  // namespace ctb::fiscal_assessment
