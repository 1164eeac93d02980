/*
 * Holds what the engine reported about a failure and picks the user's sentence from its kind. Most
 * kinds map to one fixed text. A foreign key also looks in the code list, a lock conflict adds the
 * record set later through setRecord, and a rule refusal uses the schema's own message.
 */
#include "DbError.h"

#include <algorithm>
#include <ibase.h>

namespace ctb::db {

// The base class is built before the members, so engineText is still whole when what() gets its
// copy and is moved only afterwards.
DbError::DbError(Kind kind, long gdsCode, int sqlCode, QString sqlState, QString engineText, QString context,
                 std::vector<long> codes, QString ruleMessage, QString ruleName)
    : std::runtime_error(engineText.toStdString()),
      m_kind(kind),
      m_gdsCode(gdsCode),
      m_sqlCode(sqlCode),
      m_sqlState(std::move(sqlState)),
      m_engineText(std::move(engineText)),
      m_context(std::move(context)),
      m_codes(std::move(codes)),
      m_ruleMessage(std::move(ruleMessage)),
      m_ruleName(std::move(ruleName))
{
}

// Searches the whole list, since the code that tells two cases apart need not be the first one,
// which gdsCode() gives.
bool DbError::hasCode(long code) const { return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end(); }

QString DbError::userText() const
{
    switch (m_kind) {
    case Kind::KeyViolation:
        return QStringLiteral("Já existe um registro com esta chave.");
    case Kind::ForeignKey:
        // Removing or renaming a row others point to, or pointing to a row that is not there.
        if (hasCode(isc_foreign_key_target_doesnt_exist))
            return QStringLiteral("O registro se refere a um código que não está cadastrado.");
        return QStringLiteral("O registro não pode ser excluído nem ter o código alterado: há registros ligados a ele.");
    case Kind::LockConflict:
        // The record goes on its own line after a carriage return; when none was set, the sentence
        // stands alone.
        return QStringLiteral("O registro está sendo alterado por outro usuário. Aguarde e tente novamente.")
               + (m_record.isEmpty() ? QString() : u'\r' + m_record);
    case Kind::UpdateConflict:
        return QStringLiteral("O registro foi alterado por outro usuário ao mesmo tempo.\r"
                              "Atualize os dados e tente novamente.");
    case Kind::StringTruncation:
        return QStringLiteral("O texto informado é maior que o tamanho do campo.");
    case Kind::NumericOverflow:
        return QStringLiteral("Valor numérico fora dos limites permitidos.");
    case Kind::ConnectionLost:
        return QStringLiteral("A conexão com o banco de dados foi perdida.");
    case Kind::DatabaseInUse:
        return QStringLiteral("O banco de dados está em uso por outro programa.");
    case Kind::RuleRefusal:
        // The schema's exceptions are written for the user, in Portuguese.
        if (!m_ruleMessage.trimmed().isEmpty())
            return m_ruleMessage.trimmed();
        // A blank message leaves the switch for the general sentence below, so the text is not
        // empty.
        break;
    case Kind::Other:
        break;
    }
    return QStringLiteral("Erro no banco de dados.");
}

}  // namespace ctb::db
