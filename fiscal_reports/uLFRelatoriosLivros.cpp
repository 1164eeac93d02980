#include "uLFRelatoriosLivros.h"

#include "PtBr.h"
#include "uDados.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosTexto.h"
#include "uRegistro.h"

#include <algorithm>

namespace ctb::fiscal_reports::livro {

const QString Regua(300, u'-');
const QString DuasCasas = QStringLiteral("###,###,##0.00");
const QString TresCasas = QStringLiteral("###,###,##0.000");
const QString QuatroCasas = QStringLiteral("###,###,##0.0000");

namespace {
const QString Cancelada = QStringLiteral(" C A N C E L A D A ");
const QString Denegada = QStringLiteral(" D E N E G A D A ");

QString semBrancosFinais(QString t)
{
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

QString rotulos(const Identidade& id, int larguraNumero, const QString& rotulo, const QString& terceiro)
{
    return Texto(id.especie.trimmed(), 7) + u' ' + Texto(id.serie.trimmed(), 5) + u' '
           + Texto(id.numero.trimmed(), larguraNumero) + u' ' + Texto(Dia(id.data), 3) + u' '
           + Texto(id.estado.trimmed(), 2) + Brancos(21) + Direita(rotulo, 19) + Brancos(20) + Direita(rotulo, 19)
           + Brancos(18) + terceiro;
}
}  // namespace

QString Texto(const QString& texto, int largura)
{
    return (texto.size() > largura ? semBrancosFinais(texto) : texto).leftJustified(largura, u' ');
}

QString Direita(const QString& texto, int largura) { return texto.rightJustified(largura, u' '); }

QString Nome(const QString& texto, int largura) { return texto.leftJustified(largura, u' ', true); }

QString Brancos(int largura) { return QString(std::max(0, largura), u' '); }

QString Valor(Currency valor, int largura, const QString& formato) { return TextoValor(valor, formato, largura); }

QString Valor(Currency valor) { return ptbr::formatNumber(valor, DuasCasas); }

QString Data(const QDate& data) { return ptbr::formatDate(data, QStringLiteral("dd/mm/yyyy")); }

QString Dia(const QDate& data) { return data.isValid() ? ptbr::formatNumber(std::int64_t(data.day()), "00") : QString(); }

QString Observacao(const QString& observacao, int de, int quantos)
{
    QString t = observacao.trimmed().mid(de - 1, quantos);
    return t.replace(u'\r', u' ');
}

void Adicionar(TfmLFRelatorios64& janela, const QString& linha)
{
    ug::AdicionaRegistroClientDataSet(janela.cdsVertical, linha, 0);
}

QString LinhaCancelada(const Identidade& id, int larguraNumero)
{
    return rotulos(id, larguraNumero, Cancelada, Direita(Cancelada, 19));
}

QString LinhaDenegada(const Identidade& id, int larguraNumero, const QString& motivo)
{
    return rotulos(id, larguraNumero, Denegada, Direita(Nome(motivo, 70).trimmed(), 70));
}

QString Igual(const QString& coluna, const QString& parametro, const QString& texto)
{
    return QStringLiteral("%1 = cast(:%2 as varchar(%3))")
        .arg(coluna, parametro)
        .arg(std::clamp<qsizetype>(texto.size(), 1, 8191));
}

Nomes::Nomes(QString campo, QString tabela, QString chave)
    : m_campo(std::move(campo)), m_tabela(std::move(tabela)), m_chave(std::move(chave))
{
}

QString Nomes::nome(const QString& codigo)
{
    const auto it = m_lidos.find(codigo);
    if (it != m_lidos.end())
        return it->second;
    const QString nome = ug::CarregaDado(m_campo, m_tabela, QStringLiteral("where ") + Igual(m_chave, "c", codigo),
                                         {{QStringLiteral("c"), codigo}});
    m_lidos.emplace(codigo, nome);
    return nome;
}

QString MotivoDenegacao(const Documento& d, bool serieComE)
{
    QString condicao = QStringLiteral("where ") + Igual("medocumento", "d", d.numero);
    ug::Params valores = {{QStringLiteral("d"), d.numero}};
    if (serieComE) {
        condicao += QStringLiteral(" and meserie like 'E%'");
    } else {
        condicao += QStringLiteral(" and ") + Igual("meserie", "s", d.serie);
        valores.emplace_back(QStringLiteral("s"), d.serie);
    }
    condicao += QStringLiteral(" and ") + Igual("mefilial", "f", d.filial) + QStringLiteral(" and ")
                + Igual("clcodigo", "c", d.emitente) + QStringLiteral(" and ") + Igual("ofcodigo", "o", d.operacao)
                + QStringLiteral(" and neautorizado = 'D'");
    valores.emplace_back(QStringLiteral("f"), d.filial);
    valores.emplace_back(QStringLiteral("c"), d.emitente);
    valores.emplace_back(QStringLiteral("o"), d.operacao);
    return ug::CarregaDado(QStringLiteral("NEMOTIVO"), QStringLiteral("ACEM14NE"), condicao, valores);
}

FiltroLF FiltroDoContexto(const ContextoRelatorio& c)
{
    return {c.dataDe.value_or(QDate()), c.dataAte.value_or(QDate()), c.nroDctoDe, c.nroDctoAte, c.codCliForDe,
            c.codCliForAte, c.movimento, c.serie, c.filial, c.cfop};
}

}  // namespace ctb::fiscal_reports::livro
