#include "uImpDemonstrativos.h"

#include "uTextoInteiro.h"

#include "DataSet.h"
#include "PageModel.h"
#include "Report.h"
#include "uDataCtb.h"
#include "uTextos.h"
#include "uValores.h"

namespace ctb::reports {

namespace {

QString texto(db::DataSet& linha, const char* campo) { return linha.fieldByName(QLatin1String(campo)).asString(); }

int numero(const QString& texto) { return int(InteiroOuZero(texto, std::numeric_limits<int>::max())); }

}  // namespace

double Pontos(double pontos) { return report::toMm(pontos, report::Unit::Point); }

int NivelConta(db::DataSet& linha) { return numero(texto(linha, "PCNIVEL")); }

int ClasseConta(db::DataSet& linha) { return numero(texto(linha, "PCORDENACAO").trimmed().left(1)); }

int AnoLinha(db::DataSet& linha) { return numero(texto(linha, "ANO")); }

int BrancosNivel(int nivel) { return int(frame::RetornaIdentacaoConta(nivel).size()); }

QString TextoConta(db::DataSet& linha, bool identar)
{
    const QString conta = texto(linha, "PCCODIGO").trimmed() + QStringLiteral(" - ") +
                          texto(linha, "PCDESCRICAO").trimmed();
    return identar ? frame::RetornaIdentacaoConta(NivelConta(linha)) + conta : conta;
}

bool TipoContaImprime(db::DataSet& linha, const QString& cbTipoConta)
{
    if (cbTipoConta == QStringLiteral("Contas Sintéticas"))
        return texto(linha, "PCTIPO") == u"S";
    if (cbTipoConta == QStringLiteral("Contas Analíticas"))
        return texto(linha, "PCTIPO") == u"A";
    return true;
}

bool MovimentoImprime(db::DataSet& linha, const QString& cbLancamentos, const QStringList& valores)
{
    const bool com = cbLancamentos == QStringLiteral("Com Movimento");
    const bool sem = cbLancamentos == QStringLiteral("Sem Movimento");
    if (!com && !sem)
        return true;
    bool algum = false;
    for (const QString& campo : valores)
        algum = algum || !ug::Trunc2Casas(linha.fieldByName(campo).asCurrency()).isZero();
    return com ? algum : !algum;
}

void QuebraPaginas::iniciar(db::DataSet& primeira)
{
    m_mes = int(primeira.fieldByName(QStringLiteral("MES")).asInteger());
    m_ano = AnoLinha(primeira);
    m_classe = 1;
    m_pendente = false;
}

bool QuebraPaginas::avaliar(db::DataSet& linha)
{
    const int mes = int(linha.fieldByName(QStringLiteral("MES")).asInteger()), ano = AnoLinha(linha);
    if (mes > m_mes || ano > m_ano) {
        m_mes = mes, m_ano = ano, m_classe = 1;
        m_pendente = true;
    } else if (const int classe = ClasseConta(linha); classe > m_classe) {
        m_classe = classe;
        m_pendente = true;
    }
    return m_pendente;
}

void NegritoObjetos(report::BandPrint& banda, const QStringList& nomes, bool negrito)
{
    for (const QString& nome : nomes)
        banda.object(nome).setBold(negrito);
}

}  // namespace ctb::reports
