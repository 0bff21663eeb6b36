// Word lists as data: the highlighter turns the blanks into alternatives of one pattern.
#include "reportengine/SqlKeywords.h"

namespace sqlkeywords {

// keywordPattern() pastes each list into a regular expression, so the words need exactly one blank
// between them, none at either end, and no characters with a special meaning in a pattern.
// Adjacent literals are joined without a separator, which is why each line but the last ends with
// a blank: without the one after "grant", the text would hold "grantrevoke" and neither word would
// be highlighted. Upper and lower case need no separate entries, because the highlighter compiles
// its rules case-insensitively.
const char* const kPrimary =
    "begin commit rollback select from where explain insert into values update create delete drop grant "
    "revoke lock set truncate as join on table view order group by having";

// This list's rule runs after the primary one and before the exotic one, and the last format set
// on a word wins. "bigint" stands both here and in kExotic, so it ends up in the exotic style;
// removing it there would give it this one. The order of words has no effect: "int" comes before
// "int4", but the closing word boundary rejects "int" within "int4" and the match goes on to the
// full word. The underscore counts as a word character, so "binary_double" is matched whole and
// "binary" from kExotic does not match inside it.
const char* const kTypes =
    "anydata anydataset anytype array bfile bigint binary_double binary_float binary_integer bit blob "
    "boolean cfile char character clob date datetime day dburitype dec decimal double enum float float4 "
    "float8 flob httpuritype int int16 int2 int24 int4 int8 integer interval lob long longblob longlong "
    "longtext mediumblob mediumtext mlslabel month national nchar nclob newdate null number numeric "
    "nvarchar object pls_integer precision raw real record rowid second short single smallint time "
    "timestamp tiny tinyblob tinyint tinytext urifactorytype uritype urowid utc_date utc_time "
    "utc_timestamp varchar varchar2 varray varying xmltype year zone";

// "zerofillzgium" is one word of the list, as it always was.
const char* const kExotic =
    "abort abs absolute access action ada add admin after aggregate alias all allocate alter analyse "
    "analyze and any are asc asensitive assertion assignment asymmetric at atomic audit authorization "
    "avg backward before between bigint binary bit_length bitvar both breadth c cache call called "
    "cardinality cascade cascaded case cast catalog catalog_name chain change char_length "
    "character_length character_set_catalog character_set_name character_set_schema characteristics "
    "check checked checkpoint class class_origin close cluster coalesce cobol collate collation "
    "collation_catalog collation_name collation_schema column column_name command_function "
    "command_function_code comment committed completion compress condition condition_number connect "
    "connection connection_name constraint constraint_catalog constraint_name constraint_schema "
    "constraints constructor contains continue conversion convert copy corresponding count createdb "
    "createuser cross cube current current_date current_path current_role current_time current_timestamp "
    "current_user cursor cursor_name cycle data database databases datetime_interval_code "
    "datetime_interval_precision day_hour day_microsecond day_minute day_second deallocate declare "
    "default deferrable deferred defined definer delayed delimiter delimiters depth deref desc describe "
    "descriptor destroy destructor deterministic diagnostics dictionary disconnect dispatch distinct "
    "distinctrow div do domain dual dynamic dynamic_function dynamic_function_code each else elseif "
    "elsif enclosed encoding encrypted end end-exec equals escape escaped every except exception "
    "exclusive exec execute existing exists exit external extract false fetch file final first for force "
    "foreign fortran forward found free freeze full fulltext function g general generated get global go "
    "goto granted grouping handler hierarchy high_priority hold host hour hour_microsecond hour_minute "
    "hour_second identified identity if ignore ilike immediate immutable implementation implicit in "
    "increment index indicator infile infix inherits initial initialize initially inner inout input "
    "insensitive instance instantiable instead int1 int3 intersect invoker is isnull isolation iterate k "
    "key key_member key_type keys kill lancompiler language large last lateral leading leave left length "
    "less level like limit lines listen load local localtime localtimestamp location locator loop "
    "low_priority lower m map match max maxextents maxvalue mediumint message_length "
    "message_octet_length message_text method middleint min minus minute minute_microsecond "
    "minute_second minvalue mod mode modifies modify module more move mumps name names natural new next "
    "no no_write_to_binlog noaudit nocompress nocreatedb nocreateuser none not nothing notify notnull "
    "nowait nullable nullif octet_length of off offline offset oids old online only open operation "
    "operator optimize option optionally options or ordinality out outer outfile output overlaps overlay "
    "overriding owner pad parameter parameter_mode parameter_name parameter_ordinal_position "
    "parameter_specific_catalog parameter_specific_name parameter_specific_schema parameters partial "
    "pascal password path pctfree pendant placing pli position postfix prefix preorder prepare preserve "
    "primary prior privileges procedural procedure public purge raid0 read reads recheck recursive ref "
    "references referencing regexp reindex relative release rename repeat repeatable replace require "
    "reset resource restrict result return returned_length returned_octet_length returned_sqlstate "
    "returns right rlike role rollup routine routine_catalog routine_name routine_schema row row_count "
    "rowlabel rownum rows rule savepoint scale schema schema_name schemas scope scroll search "
    "second_microsecond section security self sensitive separator sequence serializable server_name "
    "session session_user setof sets share show similar simple size some soname source space spatial "
    "specific specific_name specifictype sql sqlcode sqlerror sqlexception sqlstate sqlwarning ssl "
    "stable start starting state statement static statistics stdin stdout storage straight_join strict "
    "structure style subclass_origin sublist substring successful sum symmetric synonym sysdate sysid "
    "system system_user table_name temp template temporary terminate terminated than then timezone_hour "
    "timezone_minute to toast trailing transaction transaction_active transactions_committed "
    "transactions_rolled_back transform transforms translate translation treat trigger true type uid "
    "undo union unique unlock unsigned usage use user using validate varbinary varcharacter when "
    "whenever while with write x509 xor year_month zerofillzgium";

} // namespace sqlkeywords
