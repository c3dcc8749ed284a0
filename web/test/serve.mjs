// The site served for the browser tests and the benchmark, as the README
// serves it (web/serve.mjs, gzipped), on a free port of the loopback
// address: serve(SITEDIR) gives { server, base }.
export { serve } from "../serve.mjs";
