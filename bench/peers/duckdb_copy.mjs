// DuckDB's side of bench/peers.sh.
//   load DB CSV: a table ROWS in the database file DB from the headerless CSV that quilcli wrote
//   copy DB THREADS: times COPY ROWS TO '/dev/null' (FORMAT csv) on that many threads and
//   prints "seconds peak_rss_kb"
import { DuckDBInstance } from '@duckdb/node-api';

const [mode, db, arg] = process.argv.slice(2);
const threads = mode === 'copy' ? arg : '1';
const instance = await DuckDBInstance.create(db, { threads });
const conn = await instance.connect();
if (mode === 'load') {
  // Column types as the dump declares them: NUMBER(10,0), NUMBER(12,2), VARCHAR2, DATE.
  const columns = "{'ID': 'DECIMAL(10,0)', 'AMOUNT': 'DECIMAL(12,2)', 'NAME': 'VARCHAR', " +
    "'CITY': 'VARCHAR', 'BORN': 'TIMESTAMP', 'NOTE': 'VARCHAR'}";
  await conn.run(`CREATE TABLE ROWS AS SELECT * FROM read_csv('${arg.replaceAll("'", "''")}', ` +
    `header = false, columns = ${columns}, timestampformat = '%Y/%m/%d %H:%M:%S')`);
  const count = await conn.runAndReadAll('SELECT count(*) FROM ROWS');
  console.log(String(count.getRows()[0][0]));
} else {
  const start = process.hrtime.bigint();
  await conn.run("COPY ROWS TO '/dev/null' (FORMAT csv)");
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(`${seconds} ${process.resourceUsage().maxRSS}`);
}
conn.closeSync();
instance.closeSync?.();
