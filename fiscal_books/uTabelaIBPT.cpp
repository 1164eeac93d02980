#include "uTabelaIBPT.h"

#include "Abort.h"
#include "DbError.h"
#include "Output.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uCancelamento.h"
#include "uClasMonofasico.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTextos.h"

#include <algorithm>

namespace ctb::fiscal_books {

namespace {

const QString kSeparador = QStringLiteral(";");

QString campo(const QString& linha, int coluna) { return ug::PegaValorColuna(linha, kSeparador, coluna).trimmed(); }

// The progress window goes whatever way the run ends.
struct Progresso {
    explicit Progresso(int passos, bool cancelavel = false)
    {
        ug::PreparaSplashForm(passos, QStringLiteral("Atualizando Tabela de Impostos"), QStringLiteral("Mostrar"),
                              cancelavel);
    }
    ~Progresso() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar")); }
    void passo() { ug::PreparaSplashForm(0, QStringLiteral("Atualizando Tabela de Impostos"), QStringLiteral("Inc")); }
};

}  // namespace

bool LinhaIBPT::oitoDigitos() const
{
    bool digitos = ncm.size() == 8;
    for (QChar c : ncm)
        digitos = digitos && c >= u'0' && c <= u'9';
    return digitos;
}

QString LinhaIBPT::comPontos() const { return ncm.left(4) + u'.' + ncm.mid(4, 2) + u'.' + ncm.mid(6, 2); }
QString LinhaIBPT::meioPonto() const { return ncm.left(4) + u'.' + ncm.mid(4, 4); }

ErroArquivoIBPT::ErroArquivoIBPT(int linha, const QString& motivo)
    : ErroLinhaArquivo(linha, motivo, QStringLiteral("Nada foi atualizado."))
{
}

bool AliquotaIBPT(const QString& texto, Scaled& aliquota)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        aliquota = Scaled(0, 4);
        return true;
    }
    // Digits and one point only: a "," (a file saved with the other separator)
    // or a sign is refused, never read as something else.
    if (!t[0].isDigit())
        return false;
    const auto valor = Scaled::parse(t.toStdString());
    if (!valor || valor->scale() > 4)
        return false;
    try {
        aliquota = valor->rescaled(4);
    } catch (const OverflowError&) {
        return false;
    }
    return true;
}

ArquivoIBPT LerArquivoIBPT(const QByteArray& conteudo)
{
    const QString texto = ctb::report::fromTextFile(conteudo);
    ArquivoIBPT arquivo;
    int numero = 0;
    for (const QString& linha : ug::LinhasTexto(texto)) {
        if (++numero == 1 || linha.trimmed().isEmpty())
            continue;
        ++arquivo.linhasDados;
        LinhaIBPT l;
        l.linha = numero;
        l.variacao = campo(linha, 2);
        if (!l.variacao.isEmpty())
            continue;
        l.ncm = campo(linha, 1);
        l.tabela = campo(linha, 3);
        l.descricao = campo(linha, 4);
        l.versao = campo(linha, 11);
        if (l.ncm.isEmpty())
            throw ErroArquivoIBPT(numero, QStringLiteral("sem NCM"));
        if (l.versao.toUcs4().size() > 20)
            throw ErroArquivoIBPT(numero, QStringLiteral("versão com mais de 20 caracteres"));
        const struct {
            Scaled& valor;
            const char* nome;
        } aliquotas[] = {{l.nacional, "nacional"}, {l.importado, "de importação"},
                         {l.estadual, "estadual"}, {l.municipal, "municipal"}};
        for (int i = 0; i < 4; ++i) {
            l.textos[i] = campo(linha, 5 + i);
            if (!AliquotaIBPT(l.textos[i], aliquotas[i].valor))
                throw ErroArquivoIBPT(numero, QStringLiteral("alíquota %1 %2 inválida")
                                                  .arg(QString::fromUtf8(aliquotas[i].nome),
                                                       ug::CitadoNaMensagem(l.textos[i])));
        }
        arquivo.linhas.push_back(std::move(l));
    }
    return arquivo;
}

bool AtualizaImpostosClassificacao(const ArquivoIBPT& arquivo, int* ignoradas)
{
    Progresso progresso(2 * int(arquivo.linhas.size()));
    std::vector<const LinhaIBPT*> ordem;
    ordem.reserve(arquivo.linhas.size());
    int fora = 0;
    for (const LinhaIBPT& l : arquivo.linhas) {
        if (l.oitoDigitos())
            ordem.push_back(&l);
        else
            ++fora;
        progresso.passo();
    }
    // Left out, they still move the bar: the second pass ends it full.
    for (int i = 0; i < fora; ++i)
        progresso.passo();
    if (ignoradas)
        *ignoradas = fora;
    std::stable_sort(ordem.begin(), ordem.end(), [](const LinhaIBPT* a, const LinhaIBPT* b) { return a->ncm < b->ncm; });
    const QString sql = QStringLiteral(
        "update AFVC1201 set FLALIQIMPOSTONAC = :nacional, FLALIQIMPOSTOIMP = :importado "
        "where NUMERO_CF starting with :ncm or NUMERO_CF starting with :pontos or NUMERO_CF starting with :meio");
    for (const LinhaIBPT* l : ordem) {
        if (ug::dmGlobal->bDetectarErroSQL)
            ug::MostraAviso(QStringLiteral("NCM:") + l->ncm + u'(' + l->comPontos() + u')'
                                + QStringLiteral("    Imposto Importação:") + l->textos[1]
                                + QStringLiteral("    Imposto Nacional:") + l->textos[0],
                            false);
        if (!ug::ExecutaSQL(sql, {{QStringLiteral("nacional"), l->nacional},
                                  {QStringLiteral("importado"), l->importado},
                                  {QStringLiteral("ncm"), l->ncm},
                                  {QStringLiteral("pontos"), l->comPontos()},
                                  {QStringLiteral("meio"), l->meioPonto()}}))
            return false;
        progresso.passo();
    }
    return true;
}

namespace {

const QString kImportar = QStringLiteral("[TfmLFClassificacao.ImportarDadosTabelaIbpt]");

// The three statements of the per-branch import, prepared once for the whole file.
class ImportacaoFilial {
public:
    ImportacaoFilial()
        : m_existeFilial(banco(), QStringLiteral("select coalesce(max(IBPTCODIGO), 0) from AFVC1201IBPT "
                                                 "where IBPTFILIAL = :filial")),
          m_existe(banco(), QStringLiteral("select coalesce(max(IBPTCODIGO), 0) from AFVC1201IBPT "
                                           "where IBPTFILIAL = :filial and IBPTUF = :uf and IBPTCLASSIFICACAO = :ncm")),
          m_insere(banco(), QStringLiteral("insert into AFVC1201IBPT (IBPTCODIGO, IBPTFILIAL, IBPTUF, IBPTCLASSIFICACAO, "
                                           "IBPTNACIONAL, IBPTIMPORTADO, IBPTESTADUAL, IBPTMUNICIPAL, IBPTVERSAO) "
                                           "values (:codigo, :filial, :uf, :ncm, :nacional, :importado, :estadual, "
                                           ":municipal, :versao)")),
          m_atualiza(banco(), QStringLiteral("update AFVC1201IBPT set IBPTNACIONAL = :nacional, IBPTIMPORTADO = "
                                             ":importado, IBPTESTADUAL = :estadual, IBPTMUNICIPAL = :municipal, "
                                             "IBPTVERSAO = :versao where IBPTFILIAL = :filial and IBPTUF = :uf and "
                                             "IBPTCLASSIFICACAO = :ncm"))
    {
    }

    // True when the branch has a row (of that state and NCM unless `soFilial`).
    bool ExisteRegistroIbpt(const QString& filial, const QString& uf, bool soFilial, const QString& ncm)
    {
        const QString marca = QStringLiteral("[TfmLFClassificacao.ExisteRegistroIbpt]");
        db::Statement& s = soFilial ? m_existeFilial : m_existe;
        ug::Log(marca, QStringLiteral("***INICIO"));
        ug::Log(marca, s.sql());
        bool existe = false;
        try {
            s.clearParams();
            s.setParam(QStringLiteral("filial"), filial);
            if (!soFilial) {
                s.setParam(QStringLiteral("uf"), uf);
                s.setParam(QStringLiteral("ncm"), ncm);
            }
            s.execute();
            existe = s.fetch() && s.value(0).asInt() > 0;
            s.close();
        } catch (const db::DbError& e) {
            falha(marca, s, QStringLiteral("Não foi possível verificar a existencia do registro ibpt no banco de dados."), e);
        }
        ug::Log(marca, QStringLiteral("***FIM"));
        return existe;
    }

    bool InserirImpostoIbpt(qint64 codigo, const QString& filial, const LinhaIBPT& l, const QString& uf)
    {
        const QString marca = QStringLiteral("[TfmLFClassificacao.InserirImpostoIbpt]");
        m_insere.setParam(QStringLiteral("codigo"), codigo);
        return grava(marca, m_insere, filial.left(2), uf.left(2), l, QStringLiteral("Não foi possível inserir o registro do IBPT."));
    }

    bool AtualizarImpostoIbpt(const QString& filial, const QString& uf, const LinhaIBPT& l)
    {
        const QString marca = QStringLiteral("[TfmLFClassificacao.AtualizarImpostoIbpt]");
        return grava(marca, m_atualiza, filial, uf, l, QStringLiteral("Não foi possível atualizar o registro do IBPT."));
    }

private:
    static db::Connection& banco() { return ug::dmGlobal->Database1; }

    static void falha(const QString& marca, const db::Statement& s, const QString& aviso, const std::exception& e)
    {
        const QString texto = ug::TratarExcecao(e);
        ug::Log(marca, QStringLiteral(" EXCEPTION --> ") + texto, s.sql());
        ug::MostraAviso(aviso + QStringLiteral("\rErro -> ") + texto, false);
    }

    bool grava(const QString& marca, db::Statement& s, const QString& filial, const QString& uf, const LinhaIBPT& l,
               const QString& aviso)
    {
        ug::Log(marca, QStringLiteral("***INICIO"));
        ug::Log(marca, s.sql());
        bool gravou = false;
        try {
            s.setParams({{QStringLiteral("filial"), filial},
                         {QStringLiteral("uf"), uf},
                         {QStringLiteral("ncm"), l.ncm.left(11)},
                         {QStringLiteral("nacional"), l.nacional},
                         {QStringLiteral("importado"), l.importado},
                         {QStringLiteral("estadual"), l.estadual},
                         {QStringLiteral("municipal"), l.municipal},
                         {QStringLiteral("versao"), l.versao}});
            s.execute();
            ug::dmGlobal->IBTransaction1().commitRetaining();
            gravou = true;
        } catch (const db::DbError& e) {
            falha(marca, s, aviso, e);
        }
        ug::Log(marca, QStringLiteral("***FIM"));
        return gravou;
    }

    db::Statement m_existeFilial, m_existe, m_insere, m_atualiza;
};

// The next code of AFVC1201IBPT. The generator is first moved past the highest
// code stored, should rows have come in by other means.
class CodigosIBPT {
public:
    CodigosIBPT()
    {
        const qint64 maior = ug::MaximoDado(QStringLiteral("IBPTCODIGO"), QStringLiteral("AFVC1201IBPT"));
        const qint64 atual = ug::CarregaNumeroInteiro(QStringLiteral("gen_id(GEN_IBPTCODIGO, 0)"), QStringLiteral("RDB$DATABASE"));
        if (atual < maior)
            ug::CarregaNumeroInteiro(QStringLiteral("gen_id(GEN_IBPTCODIGO, %1)").arg(maior - atual),
                                     QStringLiteral("RDB$DATABASE"));
    }
    qint64 proximo()
    {
        return ug::CarregaNumeroInteiro(QStringLiteral("gen_id(GEN_IBPTCODIGO, 1)"), QStringLiteral("RDB$DATABASE"));
    }
};

void rastreiaLinha(const LinhaIBPT& l)
{
    const std::pair<const char*, const QString&> campos[] = {
        {"NCM:", l.ncm},
        {"Variação:", l.variacao},
        {"Tabela:", l.tabela},
        {"Descrição:", l.descricao},
        {"Imposto Nacional:", l.textos[0]},
        {"Imposto Importação:", l.textos[1]},
        {"Imposto Estadual:", l.textos[2]},
        {"Imposto Municipal:", l.textos[3]},
    };
    for (const auto& [rotulo, valor] : campos)
        ug::Log(kImportar, QString::fromUtf8(rotulo) + valor);
    ug::Log(kImportar, QStringLiteral("Só são importados, dos NCM, os valores SEM variação"));
}

}  // namespace

bool ImportaImpostosFilial(const ArquivoIBPT& arquivo, const QString& filial, ResultadoIBPT* resultado)
{
    ResultadoIBPT r;
    bool concluiu = false;
    try {
        // Each line is committed as it goes: "&Cancelar" between lines keeps those done.
        Progresso progresso(int(arquivo.linhas.size()), true);
        const QString uf = ug::CarregaDado(QStringLiteral("ESTADO"), QStringLiteral("EA"), QStringLiteral("where CODIGO = :f"),
                                           {{QStringLiteral("f"), filial}})
                               .trimmed();
        ImportacaoFilial importacao;
        // A branch without any row takes every line as new, without asking per line.
        const bool filialVazia = !importacao.ExisteRegistroIbpt(filial, uf, true, QString());
        CodigosIBPT codigos;
        for (const LinhaIBPT& l : arquivo.linhas) {
            rastreiaLinha(l);
            if (filialVazia || !importacao.ExisteRegistroIbpt(filial, uf, false, l.ncm.left(11))) {
                if (importacao.InserirImpostoIbpt(codigos.proximo(), filial, l, uf))
                    ++r.inseridos;
                else
                    ++r.falhas;
            } else if (importacao.AtualizarImpostoIbpt(filial, uf, l)) {
                ++r.atualizados;
            } else {
                ++r.falhas;
            }
            progresso.passo();
            const int feitas = r.inseridos + r.atualizados + r.falhas;
            if (ug::CanceladoPeloUsuario(
                    QStringLiteral("Linhas importadas: %1 de %2.").arg(feitas).arg(arquivo.linhas.size()))) {
                if (resultado)
                    *resultado = r;
                return false;
            }
        }
        concluiu = true;
    } catch (const std::exception& e) {
        if (ug::OperacaoAbortada(e))
            throw;
        const QString texto = ug::TratarExcecao(e);
        ug::Log(kImportar, QStringLiteral(" EXCEPTION --> ") + texto);
        ug::MostraAviso(QStringLiteral("Ocorreu um erro na importação dos dados para a tabela do ibpt.\rErro -> ") + texto,
                        false);
    }
    if (resultado)
        *resultado = r;
    return concluiu;
}

}  // namespace ctb::fiscal_books
